/*
 * Checks the virtual clock and timers that other tests use in place of real time. Timers are
 * started with a callback, and time then moves only when a test advances, suspends, freezes or
 * jumps it, so exact firing times can be asserted. Destroying a timer's handle cancels it, which
 * is why the tests keep handles they otherwise never use. Wall clock, monotonic clock and timer
 * schedule are checked separately because each kind of move affects them differently.
 */
#include "support/fake_time.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/state/event_queue.h"

namespace kestrow::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

TEST(FakeTime, FiresDueTimersInOrderWithTiesInStartOrder) {
  FakeTime time;
  std::vector<std::string> fired;
  auto late = time.oneShot(300ms, [&] { fired.push_back("300 a"); });
  auto early = time.oneShot(100ms, [&] { fired.push_back("100"); });
  auto tie = time.oneShot(300ms, [&] { fired.push_back("300 b"); });
  auto never = time.oneShot(301ms, [&] { fired.push_back("301"); });

  // Stops 1 ms short of the tie, so the next step shows that a timer fires exactly when due, while
  // the one at 301 ms stays active.
  time.advance(299ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"100"}));
  time.advance(1ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"100", "300 a", "300 b"}));
  EXPECT_FALSE(early->isActive());
  EXPECT_TRUE(never->isActive());
  EXPECT_EQ(time.elapsed(), 300ms);
}

TEST(FakeTime, ClockFollowsVirtualTimeAndJumps) {
  FakeTime time;
  const auto start = time.now();
  platform::DateTime seenAtFiring;
  auto timer = time.oneShot(1500ms, [&] { seenAtFiring = time.now(); });
  time.advance(2s);
  // The callback sees its own due time, 1.5 s, and not the 2 s at which the advance ends.
  EXPECT_EQ(seenAtFiring, start.add(1500ms));
  EXPECT_EQ(time.now(), start.add(2s));
  EXPECT_FALSE(time.now().isUtc);

  // Setting the wall clock moves `now` but never a timer.
  int ticks = 0;
  auto ticker = time.periodic(1s, [&] { ++ticks; });
  time.jumpClock(-10min);
  time.advance(1s);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(time.now(), start.add(3s - 10min));
}

// The monotonic clock: jumps of the wall clock leave it alone; a suspend moves it and the wall
// clock but no timer; a freeze moves every clock, and each overdue timer fires once afterwards.
TEST(FakeTime, MonotonicClockSleepsAndFreezes) {
  FakeTime time;
  const auto start = time.now();
  int ticks = 0;
  auto ticker = time.periodic(1s, [&] { ++ticks; });
  time.advance(2s);
  time.jumpClock(1h);
  EXPECT_EQ(time.monotonic(), 2s);
  time.suspend(10min);
  EXPECT_EQ(time.monotonic(), 2s + 10min);
  EXPECT_EQ(time.now(), start.add(1h + 10min + 2s));
  time.advance(1s);
  EXPECT_EQ(ticks, 3) << "a suspend fires nothing";
  // Three seconds of timer time have passed, so this moves it to 13.5 s and leaves the ticks due
  // from 4 s to 13 s overdue. `fireNext` delivers them as one, and the 400 ms after it reach 13.9
  // s without another.
  time.freeze(10'500ms);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(time.monotonic(), 13'500ms + 10min);
  EXPECT_TRUE(time.fireNext());
  EXPECT_EQ(ticks, 4) << "once, however many periods were missed";
  time.advance(400ms);
  EXPECT_EQ(ticks, 4);
}

TEST(FakeTime, PeriodicTimersKeepTheirScheduleWhenLate) {
  FakeTime time;
  time.setTimerLatency(microseconds(2'500));
  std::vector<microseconds> firedAt;
  auto ticker = time.periodic(1s, [&] { firedAt.push_back(time.elapsed()); });
  time.advance(3s + 5ms);
  // Each firing is 2.5 ms after its whole second. If lateness accumulated, the second would come
  // at 2'005'000us. The extra 5 ms in the advance leaves room for the third.
  EXPECT_EQ(firedAt, (std::vector<microseconds>{1'002'500us, 2'002'500us, 3'002'500us}));
}

TEST(FakeTime, CancellingStopsATimerEvenFromItsOwnCallback) {
  FakeTime time;
  int ticks = 0;
  // Declared before it is assigned so that the callback can reach its own handle by reference.
  std::unique_ptr<platform::Timer> ticker;
  ticker = time.periodic(1s, [&] {
    if (++ticks == 3) ticker->cancel();
  });
  time.advance(10s);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(ticker->isActive());

  int fired = 0;
  auto dropped = time.oneShot(1s, [&] { ++fired; });
  dropped.reset();  // destroying the handle cancels
  time.advance(2s);
  EXPECT_EQ(fired, 0);
  // The cancelled ticker's handle still exists here, yet it no longer counts as active.
  EXPECT_EQ(time.activeTimers(), 0u);
}

// Between firings, queued events and the coroutines they resume run to the end, so a timer
// callback that posts work sees it done before the next timer fires.
TEST(FakeTime, QueuedWorkRunsBetweenFirings) {
  FakeTime time;
  std::vector<std::string> log;
  auto first = time.oneShot(1s, [&] {
    log.push_back("timer 1");
    platform::EventQueue::post([&] {
      log.push_back("queued");
      // The coroutine never suspends, so it finishes within this statement, while the temporary
      // lambda holding its captures still exists.
      [[maybe_unused]] auto task = [&]() -> QCoro::Task<> {
        log.push_back("coroutine");
        co_return;
      }();
    });
  });
  auto second = time.oneShot(1s, [&] { log.push_back("timer 2"); });
  time.advance(1s);
  EXPECT_EQ(log, (std::vector<std::string>{"timer 1", "queued", "coroutine", "timer 2"}));
}

TEST(FakeTime, TimersStartedWhileFiringJoinTheSchedule) {
  FakeTime time;
  std::vector<microseconds> firedAt;
  // Lives outside the callback, since a handle local to it would cancel the new timer on return.
  std::unique_ptr<platform::Timer> chained;
  auto first = time.oneShot(1s, [&] {
    firedAt.push_back(time.elapsed());
    chained = time.oneShot(500ms, [&] { firedAt.push_back(time.elapsed()); });
  });
  time.advance(2s);
  // The chained timer counts from the firing at 1 s, so it is due at 1.5 s and still fires within
  // the same advance.
  EXPECT_EQ(firedAt, (std::vector<microseconds>{1s, 1500ms}));
  EXPECT_FALSE(time.fireNext());
}

TEST(FakeTime, ATwelveHourTickerRunsQuickly) {
  FakeTime time;
  std::int64_t ticks = 0;
  auto ticker = time.periodic(1s, [&] { ++ticks; });
  // One call has to deliver 43,200 separate firings.
  time.advance(12h);
  EXPECT_EQ(ticks, 12 * 3600);
}

}  // namespace
}  // namespace kestrow::testing
