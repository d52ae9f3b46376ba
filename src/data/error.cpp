#include "data/error.hpp"

#include <optional>
#include <string_view>

#include "core/retry.hpp"
#include "json/utf8.hpp"

namespace qv::data {

DataApiError DataApiError::from_response(const core::FailedResponse& r) {
  // The header is taken before the body is looked at; an unreadable body
  // counts as empty, which is never a structured body.
  const std::optional<std::string_view> retry_after = core::retry_after_header(r.headers);
  std::string body;
  if (!r.body_read_failed) body = json::lossy_utf8(r.body);
  if (auto structured = v2::V2Error::from_parts(r.status, retry_after, body))
    return DataApiError(std::move(*structured));
  return DataApiError(core::ApiError::from_status_and_body(r.status, body));
}

std::string DataApiError::to_string() const {
  if (const auto* a = api()) return a->to_string();
  if (const auto* p = pagination_failure()) return "Pagination error: " + p->message;
  const v2::V2Error& e = *v2_error();
  std::string s = "Data API ";
  s += std::to_string(e.status);
  s += ' ';
  s += v2::error_code_text(e.code);
  s += ": ";
  s += e.message;
  s += " (trace_id ";
  s += e.trace_id;
  s += ')';
  return s;
}

}  // namespace qv::data
