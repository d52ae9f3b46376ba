/*
 * Classifies and renders order-book errors. from_response turns a failed HTTP response into an
 * ApiError. Only for validation errors does it search the message for known phrases to pick the
 * FAK or FOK kinds. to_string and debug_string give the human-readable and debug texts for each
 * kind.
 */
#include "clob/error.hpp"

#include <string_view>

#include "util/debug_quote.hpp"

namespace qv::clob {

namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

std::string quoted(std::string_view s) {
  std::string out;
  append_debug_quoted(out, s);
  return out;
}

}  // namespace

std::string ParseTickSizeError::debug_string() const { return "ParseTickSizeError(" + quoted(text) + ")"; }

ClobError ClobError::from_response(const core::FailedResponse& r) {
  core::ApiError e = core::ApiError::from_response(r);
  if (e.kind() != core::ApiErrorKind::Validation) return ClobError(std::move(e));
  // Matching runs on an ASCII-lowercased copy, so the letter case of the server's text does not
  // matter, while the returned error keeps the original message.
  const std::string folded = ascii_lower(e.message());
  // The order type and one of its outcome phrases must both appear; e.g. "FAK order: no match",
  // once lowercased, contains "fak order" and "no match", giving FakUnmatched.
  if (contains(folded, "fak order") &&
      (contains(folded, "no match") || contains(folded, "no orders found")))
    return fak_unmatched(e.message());
  // A message holding both FAK and FOK phrases is taken as FAK, because that check runs first.
  if (contains(folded, "fok order") && (contains(folded, "fully filled") || contains(folded, "killed")))
    return fok_unfilled(e.message());
  return ClobError(std::move(e));
}

const std::string& ClobError::text() const noexcept {
  // Kinds that hold no text return this shared empty string, so the returned reference stays
  // valid.
  static const std::string kEmpty;
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  return kEmpty;
}

std::string ClobError::to_string() const {
  switch (kind_) {
    case Kind::Api:
      return api()->to_string();
    case Kind::Crypto:
      return "Crypto error: " + text();
    case Kind::Signing:
      return "Signer error: " + text();
    case Kind::InvalidTickSize:
      return "invalid tick size: " + tick_size()->text +
             ". Valid values are 0.1, 0.01, 0.001, or 0.0001";
    case Kind::FakUnmatched:
      return "FAK order killed unmatched: " + text();
    case Kind::FokUnfilled:
      return "FOK order killed unfilled: " + text();
    // E.g. a cost of 12 against a capacity of 10 reads "batch costs 12 tokens but the <bucket>
    // bucket at tier <tier> holds at most 10", ending with advice to split into batches of 10 or
    // fewer.
    case Kind::BurstCapacityExceeded: {
      const core::BurstCapacityExceeded& b = *burst();
      const std::string capacity = std::to_string(b.capacity);
      std::string s = "batch costs " + std::to_string(b.cost) + " tokens but the ";
      s += core::trading_bucket_name(b.bucket);
      s += " bucket at tier ";
      s += core::tier_name(b.tier);
      s += " holds at most " + capacity + "; this can never succeed \u2014 split it into batches of " +
           capacity + " or fewer";
      return s;
    }
    case Kind::Internal:
      return text();
  }
  // Reached only if kind_ holds a value outside the listed kinds; such an error renders as empty
  // text.
  return {};
}

std::string ClobError::debug_string() const {
  switch (kind_) {
    case Kind::Api:
      return "Api(" + api()->debug_string() + ")";
    case Kind::Crypto:
      return "Crypto(" + quoted(text()) + ")";
    case Kind::Signing:
      return "Signing(" + quoted(text()) + ")";
    case Kind::InvalidTickSize:
      return "InvalidTickSize(" + tick_size()->debug_string() + ")";
    case Kind::FakUnmatched:
      return "FakUnmatched { message: " + quoted(text()) + " }";
    case Kind::FokUnfilled:
      return "FokUnfilled { message: " + quoted(text()) + " }";
    case Kind::BurstCapacityExceeded:
      return "BurstCapacityExceeded(" + core::debug_string(*burst()) + ")";
    case Kind::Internal:
      return "Internal(" + quoted(text()) + ")";
  }
  return {};
}

}  // namespace qv::clob
