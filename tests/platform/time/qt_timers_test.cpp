/*
 * Runs the real Qt timers against real clocks, so each test has to spin the event loop through
 * QTest for anything to fire. Waits for an expected firing end as soon as it is seen, with a
 * generous limit; fixed waits follow where silence is the expected result.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/time/clock.h"
#include "platform/time/timers.h"

namespace kestrow::platform {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The countdown relies on ticks arriving late, never early: every tick k must come at least k
// periods after the start, on the steady clock and on the wall clock.
TEST(QtTimers, PeriodicTicksNeverComeEarly) {
  QtTimers timers;
  SystemClock clock;
  // Both starts are read before the timer exists, so the measured delays can't come out shorter
  // than the timer's own.
  const auto steadyStart = Steady::now();
  const auto wallStart = clock.now();
  std::vector<Steady::duration> steadyAt;
  std::vector<std::int64_t> wallAt;
  auto ticker = timers.periodic(40ms, [&] {
    steadyAt.push_back(Steady::now() - steadyStart);
    wallAt.push_back(clock.now().microsecondsSinceEpoch - wallStart.microsecondsSinceEpoch);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return steadyAt.size() >= 6; }, 5000));
  ticker->cancel();
  for (std::size_t k = 0; k < steadyAt.size(); ++k) {
    SCOPED_TRACE(k);
    // Index k counts from 0: the tick at index 2 must come 120 ms or more after the start, which
    // is 120'000 on the wall clock. Lateness has no limit here, so a busy machine doesn't fail the
    // test.
    EXPECT_GE(steadyAt[k], 40ms * static_cast<int>(k + 1));
    EXPECT_GE(wallAt[k], 40'000 * static_cast<std::int64_t>(k + 1));
  }
}

TEST(QtTimers, OneShotFiresOnceAndCancelledTimersStaySilent) {
  QtTimers timers;
  int once = 0;
  auto shot = timers.oneShot(10ms, [&] { ++once; });
  EXPECT_TRUE(shot->isActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return once == 1; }, 2000));
  // Four times the delay, enough for a wrongly repeating timer to show itself.
  QTest::qWait(40);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(shot->isActive());

  int cancelled = 0;
  auto stopped = timers.oneShot(10ms, [&] { ++cancelled; });
  stopped->cancel();
  auto dropped = timers.periodic(10ms, [&] { ++cancelled; });
  dropped.reset();
  QTest::qWait(60);
  EXPECT_EQ(cancelled, 0);
}

TEST(QtTimers, ATimerMayCancelAndDestroyItselfFromItsCallback) {
  QtTimers timers;
  int ticks = 0;
  std::unique_ptr<Timer> ticker;
  ticker = timers.periodic(5ms, [&] {
    // This destroys the timer while its own callback is still running, so the code that calls back
    // must not touch the timer afterwards.
    if (++ticks == 2) ticker.reset();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticker == nullptr; }, 2000));
  QTest::qWait(30);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace kestrow::platform
