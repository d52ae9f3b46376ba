// What a request's answer becomes for Python: a record object, a list of
// them, a page, a number, plain JSON or the mapped error.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/declare/records.hpp"
#include "bindings/declare/service_error.hpp"
#include "bindings/pages.hpp"
#include "bindings/yield.hpp"
#include "json/record.hpp"
#include "util/result.hpp"

namespace qv::py {

// A page of a paged route: its rows and its pagination record.
template <class P>
concept PageLike = json::Described<P> && requires(P& p) {
  p.data.begin();
  requires json::Described<std::remove_cvref_t<decltype(p.pagination)>>;
};

template <json::Described R>
  requires(!PageLike<R>)
Yield to_yield(R&& record) {
  return Yield::record(py_record<R>, std::make_unique<detail::TypedRecord<R>>(std::move(record)));
}
template <json::Described R>
Yield to_yield(std::vector<R>&& records) {
  std::vector<std::unique_ptr<RecordData>> held;
  held.reserve(records.size());
  for (R& r : records) held.push_back(std::make_unique<detail::TypedRecord<R>>(std::move(r)));
  return Yield::records(py_record<R>, std::move(held));
}
// The rows become record data here, without the lock; the Page object is
// made when the result is handed to Python.
template <PageLike P>
Yield to_yield(P&& page) {
  using R = typename decltype(page.data)::value_type;
  using G = std::remove_cvref_t<decltype(page.pagination)>;
  std::vector<std::unique_ptr<RecordData>> rows;
  rows.reserve(page.data.size());
  for (R& r : page.data) rows.push_back(std::make_unique<detail::TypedRecord<R>>(std::move(r)));
  return page_yield(py_record<R>, std::move(rows), py_record<G>,
                    std::make_unique<detail::TypedRecord<G>>(std::move(page.pagination)));
}
template <json::Described R>
Yield to_yield(std::optional<R>&& record) {
  return record ? to_yield(std::move(*record)) : Yield::none();
}
// A timed call (the pings): float seconds.
inline Yield to_yield(std::chrono::nanoseconds elapsed) {
  auto ns = elapsed.count();
  return Yield::number(static_cast<double>(ns / 1'000'000'000) +
                       static_cast<double>(ns % 1'000'000'000) / 1e9);
}
inline Yield to_yield(json::Value&& v) { return Yield::json(std::move(v)); }

// A reply that is no written record (a bare value shown as a small object):
// specialise with `static Yield make(T&&)` next to the service's bindings.
template <class T>
struct ResultOf {};
template <class T>
  requires requires(T&& v) { ResultOf<T>::make(std::move(v)); }
Yield to_yield(T&& v) {
  return ResultOf<T>::make(std::move(v));
}

template <class T, class E>
Yield finish(Result<T, E>&& answer) {
  if (!answer) return Yield::error(ServiceError<E>::map(answer.error()));
  return to_yield(std::move(answer).value());
}

}  // namespace qv::py
