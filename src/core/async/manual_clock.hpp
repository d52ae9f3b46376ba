// A clock that only moves when told to, for deterministic tests of anything
// that sleeps on a Clock. Thread-safe.
//
// Sleepers are woken by advance()/advance_to() in deadline order (ties in the
// order they went to sleep); each wake-up is posted to the sleeper's own
// executor, so a test drives time like this:
//
//   clock->advance(5ms);  io.poll();   // or run_until_idle() below
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/async/clock.hpp"

namespace qv::core {

class ManualClock final : public Clock {
 public:
  // Starts well away from the epoch so "before start" instants exist.
  explicit ManualClock(TimePoint start = TimePoint(std::chrono::hours(1)));
  ~ManualClock() override;

  TimePoint now() const noexcept override;
  boost::asio::awaitable<bool> sleep_until(TimePoint deadline) const override;

  // Moves time forward (never backward) and wakes every sleeper whose
  // deadline is at or before the new time.
  void advance(Duration d);
  void advance_to(TimePoint t);

  // Earliest pending sleeper's deadline, if any sleeper is pending.
  std::optional<TimePoint> next_deadline() const;
  std::size_t sleepers() const;

  struct Sleeper;  // internal

 private:
  mutable std::mutex mu_;
  TimePoint now_;
  mutable std::uint64_t seq_ = 0;
  // (deadline, arrival) -> sleeper; the pair key keeps ties in arrival order.
  mutable std::map<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Sleeper>> sleepers_;
};

}  // namespace qv::core
