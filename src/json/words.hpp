// Word tables: the one declaration of an enumeration's texts. The same table
// gives the text a value is sent as in a query, how it is read from and
// written to JSON, and which words a Python argument accepts.
//
//   enum class TradeSide { Buy, Sell, Unknown };
//   constexpr auto json_enum(TradeSide) {            // found by argument lookup
//     return qv::json::enum_words<TradeSide>({{"BUY", TradeSide::Buy}, {"SELL", TradeSide::Sell}},
//                                            TradeSide::Unknown);
//   }
//
// With a catch-all, any other text reads as it and it is written as
// catch_all_text ("UNKNOWN" unless given). Without one, reading another text
// fails with "unknown variant `X`, expected one of `A`, `B`".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qv::json {

template <class E, std::size_t N>
struct EnumWords {
  std::array<std::pair<std::string_view, E>, N> words;
  std::optional<E> catch_all;
  std::string_view catch_all_text;

  static constexpr std::size_t size = N;

  constexpr std::optional<E> find(std::string_view s) const noexcept {
    for (const auto& w : words)
      if (w.first.size() == s.size() && w.first == s) return w.second;
    return std::nullopt;
  }
  constexpr std::string_view text(E e) const noexcept {
    for (const auto& w : words)
      if (w.second == e) return w.first;
    return catch_all_text;
  }
};

template <class E, std::size_t N>
constexpr EnumWords<E, N> enum_words(const std::pair<std::string_view, E> (&words)[N], E catch_all,
                                     std::string_view catch_all_text = "UNKNOWN") {
  EnumWords<E, N> t{{}, catch_all, catch_all_text};
  for (std::size_t i = 0; i < N; ++i) t.words[i] = words[i];
  return t;
}
template <class E, std::size_t N>
constexpr EnumWords<E, N> enum_words(const std::pair<std::string_view, E> (&words)[N]) {
  EnumWords<E, N> t{{}, std::nullopt, "UNKNOWN"};
  for (std::size_t i = 0; i < N; ++i) t.words[i] = words[i];
  return t;
}

template <class E>
concept WordEnum = std::is_enum_v<E> && requires(E e) { json_enum(e); };

template <WordEnum E>
inline constexpr auto enum_table = json_enum(E{});

// The enumeration's text: its word, or the catch-all text.
template <WordEnum E>
constexpr std::string_view enum_text(E e) noexcept {
  return enum_table<E>.text(e);
}

}  // namespace qv::json
