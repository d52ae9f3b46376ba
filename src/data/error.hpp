// DataApiError: the one error of the data client, both generations. A failed
// answer is read first as the service's structured error body (V2), and only
// when it is not one by the foundation's generic rules (Api).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/error.hpp"
#include "data/v2/error.hpp"

namespace qv::data {

class DataApiError {
 public:
  enum class Kind : std::uint8_t { Api, V2, Pagination };
  // The paging failure of the second generation (the server sent back the
  // cursor it was given).
  struct PaginationFailure {
    std::string message;
  };

  // The RequestError contract.
  static DataApiError from_api_error(core::ApiError e) { return DataApiError(std::move(e)); }
  static DataApiError from_response(const core::FailedResponse& r);

  static DataApiError v2(v2::V2Error e) { return DataApiError(std::move(e)); }
  static DataApiError pagination(std::string message) {
    return DataApiError(PaginationFailure{std::move(message)});
  }

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  // Null unless the error is of that case.
  const core::ApiError* api() const noexcept { return std::get_if<core::ApiError>(&v_); }
  const v2::V2Error* v2_error() const noexcept { return std::get_if<v2::V2Error>(&v_); }
  const PaginationFailure* pagination_failure() const noexcept {
    return std::get_if<PaginationFailure>(&v_);
  }

  // Api: the ApiError's own text. V2: "Data API {status} {code}: {message}
  // (trace_id {trace_id})". Pagination: "Pagination error: {message}".
  std::string to_string() const;

 private:
  explicit DataApiError(core::ApiError e) : v_(std::move(e)) {}
  explicit DataApiError(v2::V2Error e) : v_(std::move(e)) {}
  explicit DataApiError(PaginationFailure p) : v_(std::move(p)) {}

  std::variant<core::ApiError, v2::V2Error, PaginationFailure> v_;
};

static_assert(core::RequestError<DataApiError>);

}  // namespace qv::data
