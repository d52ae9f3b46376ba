// Drives coroutines on one io_context against a ManualClock, so every wait in
// these tests is exact and instant.
#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "core/async/manual_clock.hpp"

namespace qv::test {

namespace asio = boost::asio;
using core::Duration;
using core::TimePoint;

template <class T>
struct Outcome {
  std::optional<T> value;
  bool threw = false;
  TimePoint at{};  // clock reading when the coroutine finished
  bool done() const { return value.has_value() || threw; }
};

struct Harness {
  asio::io_context io;
  std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
  TimePoint t0 = clock->now();

  void poll() {
    io.restart();
    io.poll();
  }

  // Runs ready work; while sleepers remain, jumps to the earliest deadline.
  void run_until_idle() {
    for (int guard = 0; guard < 100000; ++guard) {
      poll();
      auto next = clock->next_deadline();
      if (!next) return;
      clock->advance_to(*next);
    }
  }

  template <class T>
  std::shared_ptr<Outcome<T>> spawn(asio::awaitable<T> a, asio::cancellation_slot slot = {}) {
    auto out = std::make_shared<Outcome<T>>();
    // co_spawn wants a default-constructible result; Result<T, E> is not.
    auto wrapped = [](asio::awaitable<T> a) -> asio::awaitable<std::optional<T>> { co_return co_await std::move(a); };
    asio::co_spawn(io, wrapped(std::move(a)),
                   asio::bind_cancellation_slot(slot, [out, c = clock](std::exception_ptr e, std::optional<T> v) {
                     if (e || !v) out->threw = true;
                     else out->value.emplace(std::move(*v));
                     out->at = c->now();
                   }));
    return out;
  }
};

}  // namespace qv::test
