#include "features/timer/presentation/session/bell_preparer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "support/fake_time.h"
#include "support/frame_fixture.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;
using testing::FrameFixture;

const std::string prepareBell = "prepare(" + AudioService::transitionSound.toStdString() + ")";

long preparations(const FrameFixture& frame) { return std::ranges::count(frame.player->calls, prepareBell); }

AppSettings withSound(bool on) {
  return AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1, .soundEnabled = on});
}

// The player is left alone until a session runs, is ready before the first bell, and is made ready
// again whenever the session runs again after a pause.
TEST(BellPreparer, PreparesTheBellWhenASessionWithSoundStartsOrResumes) {
  FrameFixture frame;
  BellPreparer preparer(frame.timer, frame.audio, *frame.time);
  frame.time->advance(10min);
  EXPECT_EQ(preparations(frame), 0) << "no session, nothing loaded";

  frame.timer->add(TimerStarted{3, withSound(true)});
  FakeTime::settle();
  EXPECT_EQ(frame.player->calls, (std::vector<std::string>{prepareBell}));
  frame.time->advance(61s);
  ASSERT_EQ(frame.timer->state().currentPhaseIndex, 1);
  EXPECT_EQ(frame.player->calls.front(), prepareBell) << "prepared before the first bell";
  EXPECT_GE(frame.player->plays, 1);
  EXPECT_EQ(preparations(frame), 1) << "ticks and phase changes prepare nothing more";

  frame.timer->add(TimerPaused{});
  FakeTime::settle();
  frame.timer->add(TimerResumed{});
  FakeTime::settle();
  EXPECT_EQ(preparations(frame), 2);
}

TEST(BellPreparer, ASessionWithoutSoundLoadsNothing) {
  FrameFixture frame;
  BellPreparer preparer(frame.timer, frame.audio, *frame.time);
  frame.timer->add(TimerStarted{3, withSound(false)});
  FakeTime::settle();
  frame.time->advance(61s);
  EXPECT_TRUE(frame.player->calls.empty());
}

// A session already running when the frame starts (taken up from the last run) is prepared for a
// moment after the window is up, not while the first screen is built.
TEST(BellPreparer, ASessionRunningAtStartUpIsPreparedAMomentLater) {
  FrameFixture frame;
  frame.timer->add(TimerStarted{3, withSound(true)});
  FakeTime::settle();
  BellPreparer preparer(frame.timer, frame.audio, *frame.time);
  EXPECT_EQ(preparations(frame), 0);
  frame.time->advance(BellPreparer::takenUpDelay);
  EXPECT_EQ(preparations(frame), 1);
}

}  // namespace
}  // namespace kestrow
