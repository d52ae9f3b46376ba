// Registration rows made from declarations: a record class's row, and every
// client class of a service, found from its root by following the accessor
// rows (groups under groups and classes registered in the submodule
// included). What an accessor can hand out is thereby what the module
// registers: no group is named twice, and none can be left out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bindings/declare/bodies.hpp"
#include "bindings/declare/records.hpp"
#include "bindings/declare/rows.hpp"
#include "bindings/pages.hpp"
#include "bindings/record.hpp"
#include "bindings/registry.hpp"
#include "bindings/shell.hpp"

namespace qv::py {

constexpr Addition record_row(RecordClass& cls) { return {&record_type_row, &cls}; }
template <class T>
constexpr Addition record_row() {
  return record_row(py_record<T>);
}

constexpr Addition twin_row(ShellClass& cls, Twin twin) {
  return {twin == Twin::Sync ? &shell_type_sync_row : &shell_type_async_row, &cls};
}

// The order of a service's client classes in one place: each class followed
// by its twin, or the first class and its twin, then the others, then the
// others' twins.
enum class Twins : std::uint8_t { Paired, GroupsFirst };

namespace detail {

// A client class found from a root, and where it is registered.
struct Found {
  ShellClass* cls = nullptr;
  Target home = Target::Module;
  bool pages = false;  // it has a paged row, so it hands out pages and their iterators
};

inline constexpr std::size_t kMaxClassesPerService = 64;

struct FoundClasses {
  std::array<Found, kMaxClassesPerService> at{};
  std::size_t n = 0;
};

template <const auto& Decl>
constexpr bool has_paged_row() {
  return std::apply(
      [](const auto&... row) {
        return (false || ... || [&] {
          if constexpr (is_accessor<std::remove_cvref_t<decltype(row)>>::value) return false;
          else return row.walks;
        }());
      },
      Decl.rows);
}

template <const auto& Decl>
constexpr void walk(FoundClasses& found, Target parent_home);

template <class Row>
constexpr void walk_row(FoundClasses& found, Target home) {
  if constexpr (is_accessor<Row>::value) walk<Row::target_decl>(found, home);
}

// Decl's class (where it says, else where the class handing it out is),
// then, row by row, every class its accessors reach; a class met again is
// not found twice.
template <const auto& Decl>
constexpr void walk(FoundClasses& found, Target parent_home) {
  ShellClass* cls = &py_shell<Decl>.cls;
  for (std::size_t i = 0; i < found.n; ++i) {
    if (found.at[i].cls == cls) return;
  }
  // A throw is not a constant expression: compilation stops here.
  if (found.n == kMaxClassesPerService) throw "too many client classes in one service";
  const Target home = Decl.home.value_or(parent_home);
  found.at[found.n++] = Found{cls, home, has_paged_row<Decl>()};
  std::apply([&](const auto&... row) { (walk_row<std::remove_cvref_t<decltype(row)>>(found, home), ...); },
             Decl.rows);
}

template <const auto& Root>
inline constexpr FoundClasses found_from = [] {
  FoundClasses found;
  walk<Root>(found, Target::Module);
  return found;
}();

constexpr std::size_t classes_at(const FoundClasses& found, Target where) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < found.n; ++i) n += found.at[i].home == where ? 1 : 0;
  return n;
}
constexpr bool pages_at(const FoundClasses& found, Target where) {
  for (std::size_t i = 0; i < found.n; ++i) {
    if (found.at[i].home == where && found.at[i].pages) return true;
  }
  return false;
}

inline constexpr Addition kPageRows[] = {
    {&page_type_row, nullptr},
    {&page_iterator_row, nullptr},
    {&page_iterator_sync_row, nullptr},
};

}  // namespace detail

// The client classes of Root's service registered in `Where`, both twins of
// each, in the order of the walk; then, where one of them has a paged row,
// the page classes.
template <const auto& Root, Twins Order, Target Where>
inline constexpr auto client_rows = [] {
  constexpr const detail::FoundClasses& found = detail::found_from<Root>;
  constexpr std::size_t n = detail::classes_at(found, Where);
  constexpr bool pages = detail::pages_at(found, Where);
  std::array<ShellClass*, n> classes{};
  std::size_t c = 0;
  for (std::size_t i = 0; i < found.n; ++i) {
    if (found.at[i].home == Where) classes[c++] = found.at[i].cls;
  }
  std::array<Addition, 2 * n + (pages ? std::size(detail::kPageRows) : 0)> out{};
  std::size_t k = 0;
  if constexpr (Order == Twins::Paired) {
    for (ShellClass* cls : classes) {
      out[k++] = twin_row(*cls, Twin::Async);
      out[k++] = twin_row(*cls, Twin::Sync);
    }
  } else if constexpr (n > 0) {
    out[k++] = twin_row(*classes[0], Twin::Async);
    out[k++] = twin_row(*classes[0], Twin::Sync);
    for (std::size_t i = 1; i < n; ++i) out[k++] = twin_row(*classes[i], Twin::Async);
    for (std::size_t i = 1; i < n; ++i) out[k++] = twin_row(*classes[i], Twin::Sync);
  }
  if constexpr (pages) {
    for (const Addition& row : detail::kPageRows) out[k++] = row;
  }
  return out;
}();

// A service's classes: the record lists given (each with its place), and
// in each place the client classes found from its root.
template <const auto& Root, Twins Order>
constexpr ServiceAdditions service_additions(std::span<const Section> records) {
  return {records, []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<std::span<const Addition>, sizeof...(I)>{client_rows<Root, Order, kTargets[I]>...};
          }(std::make_index_sequence<std::size(kTargets)>{})};
}

}  // namespace qv::py
