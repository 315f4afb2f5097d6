/*
 * Plays scripted idle and input steps against the fake idle watch and compares everything its
 * callbacks said, in order, with the expected list. Each parameterised case starts one watch,
 * applies its steps and checks once at the end, so a missing, extra or misplaced call fails it.
 * Two further tests cover a watch that is unavailable, one with the fake and one with the X11
 * implementation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/presence/xsync_idle_watch.h"
#include "support/fake_idle_watch.h"

namespace kestrow::testing {
namespace {

using std::chrono::milliseconds;

// What the person does, step by step, and what the watch must have said after all of them.
struct Step {
  enum Kind { idle, input, watchAgain, stop } kind;
  // For `idle` this is the total idle time, not an increment: 500 then 1200 reports "away 1200".
  // For `watchAgain` it is the new threshold; `input` and `stop` ignore it.
  long long ms = 0;
};

struct Case {
  std::string name;
  long long threshold;
  std::vector<Step> steps;
  std::vector<std::string> said;
};

class FakeIdleWatchContract : public ::testing::TestWithParam<Case> {};

TEST_P(FakeIdleWatchContract, SaysAwayAndBackInTurn) {
  const Case& c = GetParam();
  FakeIdleWatch watch;
  std::vector<std::string> said;
  // Every start appends to the same `said`, so a case that replaces its watch shows the calls of
  // both in one sequence.
  const auto start = [&](long long threshold) {
    watch.watch(
        milliseconds(threshold), [&](milliseconds idle) { said.push_back("away " + std::to_string(idle.count())); },
        [&] { said.push_back("back"); });
  };
  start(c.threshold);
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::idle: watch.idleFor(milliseconds(step.ms)); break;
      case Step::input: watch.input(); break;
      case Step::watchAgain: start(step.ms); break;
      case Step::stop: watch.stop(); break;
    }
  }
  EXPECT_EQ(said, c.said);
}

// Restarting at 2000 while already idle for 3000 gives a second "away 3000" with no further idle
// step. After a replacement at 5000, input says no "back", because the new watch has not yet said
// away.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeIdleWatchContract,
    ::testing::Values(
        Case{"NothingBeforeTheThreshold", 2000, {{Step::idle, 1999}, {Step::input}}, {}},
        Case{"AwayOnceAtTheThresholdThenBackAtInput",
             2000,
             {{Step::idle, 2000}, {Step::idle, 5000}, {Step::input}, {Step::input}},
             {"away 2000", "back"}},
        Case{"AwayAgainAfterBack",
             1000,
             {{Step::idle, 1000}, {Step::input}, {Step::idle, 500}, {Step::idle, 1200}, {Step::input}},
             {"away 1000", "back", "away 1200", "back"}},
        Case{"AlreadyIdleLongerWhenWatchStartsIsAwayAtOnce",
             1000,
             {{Step::input}, {Step::idle, 3000}, {Step::watchAgain, 2000}},
             {"away 3000", "away 3000"}},
        Case{"AWatchReplacedStartsFromNotAway",
             1000,
             {{Step::idle, 1000}, {Step::watchAgain, 5000}, {Step::input}, {Step::idle, 4000}, {Step::idle, 5000}},
             {"away 1000", "away 5000"}},
        Case{"NothingAfterStop", 1000, {{Step::idle, 1000}, {Step::stop}, {Step::input}, {Step::idle, 9000}},
             {"away 1000"}},
        Case{"NoThresholdWatchesNothing", 0, {{Step::idle, 1000}, {Step::input}}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(FakeIdleWatch, UnavailableSaysNothing) {
  FakeIdleWatch watch(false);
  int calls = 0;
  // Both callbacks raise one count, so zero proves neither ran, although 5000 ms of idling is well
  // past the threshold.
  watch.watch(milliseconds(1000), [&](milliseconds) { ++calls; }, [&] { ++calls; });
  watch.idleFor(milliseconds(5000));
  watch.input();
  EXPECT_FALSE(watch.available());
  EXPECT_EQ(calls, 0);
}

// Where no X server answers (a Wayland session without Xwayland, a display that is gone) the X11
// watch is unavailable, and watching through it neither fails nor ever calls back.
TEST(XSyncIdleWatch, WithoutAnXServerIsUnavailableAndQuiet) {
  // Relies on no X server answering at this display number.
  platform::XSyncIdleWatch watch(":4093");
  EXPECT_FALSE(watch.available());
  int calls = 0;
  watch.watch(milliseconds(1), [&](milliseconds) { ++calls; }, [&] { ++calls; });
  watch.stop();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kestrow::testing
