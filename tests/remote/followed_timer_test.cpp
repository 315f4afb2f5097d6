#include "remote/followed_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

std::int64_t remainingAt(const FollowedTimer& timer, milliseconds now) {
  return timer.at(now).value(QStringLiteral("remainingSeconds")).toLongLong();
}

// The counts a follower prints after `from`, each with its moment, until the count stands still.
std::vector<std::pair<milliseconds, std::int64_t>> countsAfter(const FollowedTimer& timer,
                                                               milliseconds from) {
  std::vector<std::pair<milliseconds, std::int64_t>> counts;
  for (auto next = timer.nextCount(from); next && counts.size() < 100; next = timer.nextCount(*next)) {
    counts.emplace_back(*next, remainingAt(timer, *next));
  }
  return counts;
}

const QVariantMap running{{"status", "running"},
                          {"phase", "focus"},
                          {"phaseIndex", 0},
                          {"phaseCount", 1},
                          {"remainingSeconds", 4LL},
                          {"phaseTotalSeconds", 60LL},
                          {"targetEndTime", "2026-03-02T09:01:00+00:00"}};

// From a single reading the follower counts down a second at a time, each count a little after
// its whole second, and stops at one second: the phase's end comes as a signal.
TEST(FollowedTimer, CountsDownEachSecondFromOneReading) {
  FollowedTimer timer;
  timer.take(running, 5000ms);
  const auto settle = FollowedTimer::settleTime;
  EXPECT_EQ(remainingAt(timer, 5000ms), 4);
  EXPECT_EQ(remainingAt(timer, 6000ms + settle - 1ms), 4);
  using Counts = std::vector<std::pair<milliseconds, std::int64_t>>;
  EXPECT_EQ(countsAfter(timer, 5000ms),
            (Counts{{6000ms + settle, 3}, {7000ms + settle, 2}, {8000ms + settle, 1}}));
  EXPECT_EQ(remainingAt(timer, 60s), 1);
  // The other properties are those read.
  EXPECT_EQ(timer.at(7s).value("targetEndTime"), running.value("targetEndTime"));
}

// Each signal is a new start for the count; one that stops the session stops the count where it
// stands.
TEST(FollowedTimer, CountsOnFromEachSignal) {
  const struct {
    const char* what;
    QVariantMap changed;
    std::int64_t shown;     // right after the signal, at 2.6 s
    std::int64_t tenLater;  // ten seconds on
  } cases[] = {
      {"the time left jumped", {{"remainingSeconds", 100LL}}, 100, 90},
      {"paused", {{"status", "paused"}, {"remainingSeconds", 40LL}}, 40, 40},
      {"paused, time left not said", {{"status", "paused"}}, 48, 48},
      {"a new phase", {{"phaseIndex", 1}, {"remainingSeconds", 300LL}}, 300, 290},
      {"completed", {{"status", "completed"}, {"remainingSeconds", 0LL}}, 0, 0},
  };
  for (const auto& c : cases) {
    FollowedTimer timer;
    QVariantMap read = running;
    read.insert("remainingSeconds", 50LL);
    timer.take(read, 0ms);
    timer.take(c.changed, 2600ms);
    EXPECT_EQ(remainingAt(timer, 2600ms), c.shown) << c.what;
    EXPECT_EQ(remainingAt(timer, 12600ms + FollowedTimer::settleTime), c.tenLater) << c.what;
    EXPECT_EQ(timer.nextCount(2600ms).has_value(), c.tenLater != c.shown) << c.what;
  }
}

}  // namespace
}  // namespace kestrow
