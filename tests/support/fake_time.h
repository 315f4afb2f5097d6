#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/time/clock.h"
#include "platform/time/timers.h"

namespace kestrow::testing {

// A clock and timers on virtual time, for tests.
//
// Nothing happens until the test calls `advance`: virtual time then moves forward, firing every
// due timer in order of its due time (timers due together in the order they were started), and
// between firings it lets queued state-machine events, posted Qt events and resumed coroutines
// run to the end. A periodic timer keeps its schedule (due, due + period, ...) however late it
// fires. The wall clock shown by `now()` follows virtual time plus whatever `jumpClock` added, as
// when the user sets the system clock: jumps move the wall clock, never the timers nor
// `monotonic()`. `monotonic()` follows virtual time plus the time spent in `suspend`.
class FakeTime final : public platform::Clock, public platform::Timers {
 public:
  using Duration = std::chrono::microseconds;

  // 2026-03-02 09:00:00 local time, as microseconds since the epoch in UTC+0.
  static constexpr std::int64_t defaultStart = 1'772'442'000'000'000;

  explicit FakeTime(platform::DateTime start = platform::DateTime{defaultStart, false});
  ~FakeTime() override;
  FakeTime(const FakeTime&) = delete;
  FakeTime& operator=(const FakeTime&) = delete;

  platform::DateTime now() const override;
  std::chrono::microseconds monotonic() const override;
  std::unique_ptr<platform::Timer> oneShot(std::chrono::milliseconds delay,
                                           std::function<void()> callback) override;
  std::unique_ptr<platform::Timer> periodic(std::chrono::milliseconds period,
                                            std::function<void()> callback) override;

  // Moves virtual time forward by `duration`, firing what falls due on the way, then settles.
  void advance(Duration duration);
  // Advances to the moment the next timer is due (plus the latency) and fires it; false if none.
  bool fireNext();
  // Lets queued events, posted Qt events and resumed coroutines run until nothing is left.
  static void settle();

  // Completes once `duration` of virtual time has passed after it was awaited: a collaborator
  // that takes a while.
  QCoro::Task<> sleep(std::chrono::milliseconds duration);

  // Sets the wall clock forward (positive) or back (negative) without touching any timer.
  void jumpClock(Duration offset);
  // The machine sleeps for `duration`: the wall clock and the monotonic clock move on, the timers
  // do not (like Qt's, they count the time the machine is awake).
  void suspend(Duration duration);
  // The process is stopped for `duration`: every clock moves on, and each timer that fell due
  // meanwhile fires once, late, at the next `advance` or `fireNext`.
  void freeze(Duration duration);
  // Every firing happens this much after its due time, as real timers fire late, never early.
  void setTimerLatency(Duration latency);

  // How far virtual time has moved since construction.
  Duration elapsed() const { return _elapsed; }
  // Timers that will still fire.
  std::size_t activeTimers() const;

 private:
  struct Entry;
  class Handle;

  std::shared_ptr<Entry> nextDue(Duration limit) const;
  void fire(const std::shared_ptr<Entry>& entry);
  std::unique_ptr<platform::Timer> start(Duration interval, bool periodic, std::function<void()> callback);

  platform::DateTime _start;
  Duration _elapsed{0};
  Duration _wallOffset{0};
  Duration _slept{0};
  Duration _latency{0};
  std::uint64_t _nextSequence = 0;
  std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace kestrow::testing
