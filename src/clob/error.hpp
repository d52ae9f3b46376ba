// ClobError: the one error of the order-book client. It wraps the foundation's
// ApiError and adds what only this service has: a failed wallet signature, the
// two order outcomes a 400 answer reports, and a trading-limiter refusal. The
// display text is interface: the Python layer picks the exception class by
// searching it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/error.hpp"
#include "core/signer_limit.hpp"

namespace qv::clob {

// A tick size that is not one of the four the service allows. Its text is the
// whole display.
struct ParseTickSizeError {
  std::string text;
  // ParseTickSizeError("...")
  std::string debug_string() const;
};

class ClobError {
 public:
  enum class Kind : std::uint8_t {
    Api,
    Crypto,
    Signing,
    InvalidTickSize,
    FakUnmatched,
    FokUnfilled,
    BurstCapacityExceeded,
    // C++ only: a fault of the process rather than of the call (a wall clock
    // before the epoch). Its display is its text alone.
    Internal,
  };

  // The RequestError contract.
  static ClobError from_api_error(core::ApiError e) { return ClobError(std::move(e)); }
  // Never fails. Only a 400 answer (Validation) is looked at further: its text,
  // ASCII-lower-cased, decides between the two order outcomes and Validation.
  static ClobError from_response(const core::FailedResponse& r);

  static ClobError crypto(std::string text) { return ClobError(Kind::Crypto, std::move(text)); }
  static ClobError signing(std::string text) { return ClobError(Kind::Signing, std::move(text)); }
  static ClobError invalid_tick_size(ParseTickSizeError e) { return ClobError(std::move(e)); }
  static ClobError fak_unmatched(std::string message) {
    return ClobError(Kind::FakUnmatched, std::move(message));
  }
  static ClobError fok_unfilled(std::string message) {
    return ClobError(Kind::FokUnfilled, std::move(message));
  }
  static ClobError burst_capacity_exceeded(core::BurstCapacityExceeded e) { return ClobError(e); }
  static ClobError internal(std::string text) { return ClobError(Kind::Internal, std::move(text)); }

  // Implicit, as the conversions of the two wrapped errors.
  ClobError(core::ApiError e) : kind_(Kind::Api), v_(std::move(e)) {}
  ClobError(core::BurstCapacityExceeded e) : kind_(Kind::BurstCapacityExceeded), v_(e) {}
  ClobError(ParseTickSizeError e) : kind_(Kind::InvalidTickSize), v_(std::move(e)) {}

  Kind kind() const noexcept { return kind_; }
  // Null unless the error is of that case.
  const core::ApiError* api() const noexcept { return std::get_if<core::ApiError>(&v_); }
  const core::BurstCapacityExceeded* burst() const noexcept {
    return std::get_if<core::BurstCapacityExceeded>(&v_);
  }
  const ParseTickSizeError* tick_size() const noexcept {
    return std::get_if<ParseTickSizeError>(&v_);
  }
  // The text of Crypto, Signing, Internal, and the message of FakUnmatched
  // and FokUnfilled; empty for the other cases.
  const std::string& text() const noexcept;

  // "Crypto error: ...", "Signer error: ...", "FAK order killed unmatched: ..."
  std::string to_string() const;
  // Api(Validation("...")), FakUnmatched { message: "..." }, ...
  std::string debug_string() const;

 private:
  ClobError(Kind kind, std::string text) : kind_(kind), v_(std::move(text)) {}

  Kind kind_;
  std::variant<core::ApiError, std::string, ParseTickSizeError, core::BurstCapacityExceeded> v_;
};

static_assert(core::RequestError<ClobError>);

}  // namespace qv::clob
