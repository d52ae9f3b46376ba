// Texts joined at compile time, for names and documentation made from other
// names (a walk's "iter_" method, a blocking twin's class).
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace qv::py {

// The parts one after the other in L characters, NUL-terminated: L is their
// total size plus one.
template <std::size_t L>
constexpr std::array<char, L> joined(std::initializer_list<std::string_view> parts) {
  std::array<char, L> out{};
  std::size_t k = 0;
  for (std::string_view part : parts) {
    for (char ch : part) out[k++] = ch;
  }
  return out;
}

}  // namespace qv::py
