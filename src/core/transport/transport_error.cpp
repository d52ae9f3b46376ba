/*
 * Renders the error as a fixed phrase for its kind, followed by " for url (…)" when a URL is
 * stored.
 */
#include "core/transport/transport_error.hpp"

namespace qv::core {

std::string TransportError::to_string() const {
  std::string_view what;
  switch (kind_) {
    case TransportErrorKind::Builder: what = "builder error"; break;
    case TransportErrorKind::Send: what = "error sending request"; break;
    case TransportErrorKind::Body: what = "error decoding response body"; break;
  }
  std::string out(what);
  if (!url_.empty()) {
    // The 11 extra bytes cover " for url (" and the closing ')'.
    out.reserve(out.size() + url_.size() + 11);
    out += " for url (";
    out += url_;
    out += ')';
  }
  return out;
}

}  // namespace qv::core
