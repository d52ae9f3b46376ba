// Registration rows made from declarations: a record class's row, a client
// class's twins, and a service's client classes, found from its root's
// accessors.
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

// The order of a service's client classes: each class followed by its twin,
// or the root and its twin, then the groups, then the groups' twins.
enum class Twins : std::uint8_t { Paired, GroupsFirst };

namespace detail {

template <class G, class Row>
struct groups_at_home : std::false_type {};
template <class G, class F, class T, class... P>
struct groups_at_home<G, AccessorRow<F, T, P...>> : std::bool_constant<home_of<T> == home_of<G>> {};

// The root's class, then the class of each accessor whose group lives where
// the root does, in row order.
template <const auto& Root>
constexpr auto classes_of() {
  using G = group_of<Root>;
  using Rows = std::remove_cvref_t<decltype(Root.rows)>;
  return []<std::size_t... I>(std::index_sequence<I...>) {
    constexpr std::size_t n = 1 + (std::size_t{0} + ... + (groups_at_home<G, std::tuple_element_t<I, Rows>>::value ? 1u : 0u));
    std::array<ShellClass*, n> out{};
    out[0] = &py_shell<Root>.cls;
    std::size_t k = 1;
    auto add = [&](const auto& row) {
      if constexpr (groups_at_home<G, std::remove_cvref_t<decltype(row)>>::value) out[k++] = &row.target->cls;
    };
    (add(std::get<I>(Root.rows)), ...);
    return out;
  }(std::make_index_sequence<std::tuple_size_v<Rows>>{});
}

}  // namespace detail

// A service's client classes, both twins of each, from its root.
template <const auto& Root, Twins Order>
inline constexpr auto client_rows = [] {
  constexpr auto classes = detail::classes_of<Root>();
  std::array<Addition, 2 * classes.size()> out{};
  std::size_t k = 0;
  if constexpr (Order == Twins::Paired) {
    for (ShellClass* cls : classes) {
      out[k++] = twin_row(*cls, Twin::Async);
      out[k++] = twin_row(*cls, Twin::Sync);
    }
  } else {
    out[k++] = twin_row(*classes[0], Twin::Async);
    out[k++] = twin_row(*classes[0], Twin::Sync);
    for (std::size_t i = 1; i < classes.size(); ++i) out[k++] = twin_row(*classes[i], Twin::Async);
    for (std::size_t i = 1; i < classes.size(); ++i) out[k++] = twin_row(*classes[i], Twin::Sync);
  }
  return out;
}();

// A service's classes: the record rows given, then the client classes found
// from its root.
template <const auto& Root, Twins Order>
constexpr ServiceAdditions service_additions(std::span<const Addition> records) {
  return {home_of<group_of<Root>>, records, client_rows<Root, Order>};
}

}  // namespace qv::py
