// GammaError: the one error of the Gamma client. It wraps the foundation's
// ApiError and adds nothing, so its text and its kind are the wrapped
// error's (the Python layer picks the exception class by that kind).
#pragma once

#include <string>

#include "core/error.hpp"

namespace qv::gamma {

class GammaError {
 public:
  // The RequestError contract.
  static GammaError from_api_error(core::ApiError e) { return GammaError(std::move(e)); }
  // Status and body mapped by the foundation's rules (400 Validation,
  // 401/403 Authentication, 408 Timeout, 429 RateLimit, else Api).
  static GammaError from_response(const core::FailedResponse& r) {
    return GammaError(core::ApiError::from_response(r));
  }

  const core::ApiError& api() const noexcept { return error_; }
  core::ApiErrorKind kind() const noexcept { return error_.kind(); }
  // Exactly the wrapped error's text.
  std::string to_string() const { return error_.to_string(); }

 private:
  explicit GammaError(core::ApiError e) : error_(std::move(e)) {}

  core::ApiError error_;
};

static_assert(core::RequestError<GammaError>);

}  // namespace qv::gamma
