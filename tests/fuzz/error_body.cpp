// The two Retry-After rules and the reading of a failed answer (the
// structured error body, then the generic classification).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "core/error.hpp"
#include "core/retry.hpp"
#include "data/error.hpp"
#include "data/v2/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint16_t status = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  // Retry-After text up to the first NUL, body after it.
  const std::size_t split = rest.find('\0');
  const std::string_view retry_after = rest.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);

  if (auto s = qv::core::parse_retry_after_seconds(retry_after)) FUZZ_CHECK(*s > 0 && std::isfinite(*s));
  if (auto ms = qv::core::retry_after_delay_ms(retry_after, 60'000)) FUZZ_CHECK(*ms <= 60'000);
  if (auto d = qv::data::v2::parse_retry_after_duration(retry_after)) FUZZ_CHECK(d->nanos < 1'000'000'000);

  (void)qv::data::v2::V2Error::from_parts(status, retry_after, body);
  (void)qv::core::ApiError::from_response(status, body, false).to_string();
  qv::core::HeaderPair header{"Retry-After", retry_after};
  qv::core::FailedResponse failed{status, std::span<const qv::core::HeaderPair>(&header, 1), body, false};
  (void)qv::data::DataApiError::from_response(failed);
  return 0;
}
