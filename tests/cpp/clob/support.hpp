// Shared by the order-book tests that talk to the loopback server.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "clob/client.hpp"
#include "core/async/manual_clock.hpp"
#include "json/writer.hpp"

namespace qv::clob::test {

inline Clob make_clob(const std::string& base_url, std::shared_ptr<core::Clock> clock = nullptr,
                      std::shared_ptr<const WallClock> wall_clock = nullptr) {
  ClobSettings s;
  s.base_url = base_url;
  s.clock = std::move(clock);
  s.wall_clock = std::move(wall_clock);
  auto c = Clob::with_settings(std::move(s));
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().to_string());
  return std::move(c).value();
}

// "ok <written JSON>" or the error's display text.
template <class T>
std::string text_of(const Result<T, ClobError>& r) {
  if (!r) return r.error().to_string();
  return "ok " + json::to_compact(json::to_value(r.value()));
}

inline std::string text_of(const Result<core::Duration, ClobError>& r) {
  return r ? "ok" : r.error().to_string();
}

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits for `fut`, moving the manual clock to each pending sleeper's
// deadline meanwhile (retry back-offs, limiter waits).
template <class T>
T drive(core::ManualClock& clock, std::future<T>& fut) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fut.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    if (auto next = clock.next_deadline()) clock.advance_to(*next);
    if (std::chrono::steady_clock::now() > end) break;
  }
  return fut.get();
}

}  // namespace qv::clob::test
