// Retry arithmetic of the send pipeline: the Retry-After header reader, the
// strict Retry-After number, the jittered capped exponential back-off and
// the pause after a 429. Pure except for one jitter draw per decision.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::core {

struct RetryConfig {
  std::uint32_t max_retries = 3;
  std::uint64_t initial_backoff_ms = 500;
  std::uint64_t max_backoff_ms = 10000;
};

// Source of the uniform factor u in [0, 1). Injectable for tests.
class Jitter {
 public:
  virtual double next_unit() = 0;

 protected:
  ~Jitter() = default;
};

// This thread's generator (xoshiro256**, seeded once from std::random_device
// on the thread's first draw).
Jitter& thread_jitter();

// Maps one 64-bit generator output to u = (x >> 1) * 2^-63; callers draw
// again when it comes out as exactly 1.0.
double unit_from_bits(std::uint64_t x) noexcept;

// ---- Retry-After -----------------------------------------------------------

// True for a header name equal to "Retry-After" ignoring ASCII case.
bool is_retry_after_name(std::string_view name) noexcept;
// True when every byte is TAB or 0x20..0x7E.
bool is_visible_header_value(std::string_view value) noexcept;

// The first Retry-After header's value, untrimmed, when every byte of it is
// TAB or 0x20..0x7E; otherwise (or with no such header) nothing. Takes any
// range of name/value pairs whose members convert to std::string_view.
template <class Headers>
std::optional<std::string_view> retry_after_header(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (is_retry_after_name(std::string_view(name))) {
      std::string_view v(value);
      if (is_visible_header_value(v)) return v;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The strict number rule: optional sign, digits with at most one point,
// optional exponent, or inf/infinity/nan in any case; no blanks. Only a
// value > 0 and finite is returned.
std::optional<double> parse_retry_after_seconds(std::string_view text) noexcept;

// Milliseconds Retry-After contributes: seconds * 1000 truncated
// (saturating), capped at max_backoff_ms; nothing when not accepted.
std::optional<std::uint64_t> retry_after_delay_ms(std::optional<std::string_view> retry_after,
                                                  std::uint64_t max_backoff_ms) noexcept;

// ---- back-off --------------------------------------------------------------

// double -> u64 truncating toward zero; >= 2^64 gives 2^64-1, negative or
// NaN gives 0.
std::uint64_t saturating_u64(double x) noexcept;

// min(max_backoff, initial * 2^min(attempt, 10)), the product saturating.
std::uint64_t backoff_base_ms(const RetryConfig& cfg, std::uint32_t attempt) noexcept;

// trunc(double(base) * (u * 0.5 + 0.75)) saturating, at least 1.
std::uint64_t jittered_ms(std::uint64_t base_ms, double u) noexcept;

// The retry decision: a delay in ms when status is 429 or 425 and
// attempt < max_retries (exactly one jitter draw then), else nothing.
// The delay is max(jittered back-off, Retry-After contribution).
std::optional<std::uint64_t> should_retry_delay_ms(const RetryConfig& cfg, std::uint16_t status,
                                                   std::uint32_t attempt,
                                                   std::optional<std::string_view> retry_after,
                                                   Jitter& jitter = thread_jitter());

// The pause after a 429 (call it only when the client has a rate limiter):
// base min(initial, max) without doubling, jittered as above, lengthened by
// Retry-After. Nothing (and no draw) for any other status.
std::optional<std::uint64_t> rate_limited_pause_ms(const RetryConfig& cfg, std::uint16_t status,
                                                   std::optional<std::string_view> retry_after,
                                                   Jitter& jitter = thread_jitter());

// now + delay, held at the clock's largest time point instead of
// overflowing.
std::chrono::steady_clock::time_point saturating_deadline(
    std::chrono::steady_clock::time_point now, std::uint64_t delay_ms) noexcept;

}  // namespace qv::core
