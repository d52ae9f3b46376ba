// The HTTP client's own error value: what went wrong, at which stage, for which
// URL. Its text is ours, never libcurl's, because the Python layer picks the
// exception class by searching the message for words such as "Timeout".
#pragma once

#include <cstdint>
#include <string>

namespace qv::core {

enum class TransportErrorKind : std::uint8_t {
  Builder,  // the client or the request could not be built; nothing was sent
  Send,     // no answer head arrived (connect, TLS, time-out, reset, ...)
  Body,     // the head of an answer arrived but its body could not be read to the end
};

class TransportError {
 public:
  // `url` is the display form of the request URL (password already masked);
  // empty when the failure belongs to no request.
  TransportError(TransportErrorKind kind, std::string url = {})
      : kind_(kind), url_(std::move(url)) {}

  TransportErrorKind kind() const noexcept { return kind_; }
  const std::string& url() const noexcept { return url_; }

  // "error sending request for url (https://host/path?q=1)"
  std::string to_string() const;

 private:
  TransportErrorKind kind_;
  std::string url_;
};

}  // namespace qv::core
