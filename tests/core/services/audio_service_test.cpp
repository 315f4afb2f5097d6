#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/fake_time.h"
#include "support/gate.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using platform::AssetSource;
using platform::ReleaseMode;
using testing::FakeAudioPlayer;
using testing::FakeTime;
using testing::Gate;
using testing::awaitTask;

const std::string loop = "setReleaseMode(loop)";
const std::string playBell = "play(audio/transition_bell.mp3)";
const std::string stop = "stop";

class AudioServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTime> time = std::make_shared<FakeTime>();
  std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
  Gate gate;
  AudioService service{player, time};
};

TEST_F(AudioServiceTest, RingsTheBellInALoopAndStopsItFifteenSecondsAfterItBegan) {
  player->playBehaviour.heldAt = &gate;
  auto ringing = service.playTransitionSound(true);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));

  // The window counts from the moment playback has begun, not from the call.
  time->advance(2s);
  EXPECT_EQ(time->activeTimers(), 0u);
  gate.open();
  awaitTask(std::move(ringing));
  EXPECT_EQ(time->activeTimers(), 1u);

  time->advance(15s - 1ms);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));
  time->advance(1ms);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, stop}));
  EXPECT_EQ(time->activeTimers(), 0u);
}

TEST_F(AudioServiceTest, DisabledDoesNothingAndLeavesARingingBellRinging) {
  awaitTask(service.playTransitionSound(true));
  time->advance(5s);
  awaitTask(service.playTransitionSound(false));
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));

  time->advance(10s);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, stop}));

  // With nothing ringing it touches the player no more than before.
  awaitTask(service.playTransitionSound(false));
  EXPECT_EQ(player->calls.size(), 3u);
  EXPECT_EQ(time->activeTimers(), 0u);
}

TEST_F(AudioServiceTest, WhileTheDesktopIsQuietAPhaseChangeRingsNothingButATryRings) {
  bool quiet = true;
  service.silenceWhile([&] { return quiet; });
  awaitTask(service.playTransitionSound(true));
  EXPECT_TRUE(player->calls.empty());
  EXPECT_FALSE(service.isRinging());
  EXPECT_EQ(time->activeTimers(), 0u);

  EXPECT_EQ(awaitTask(service.tryBell(BellChoice{})), std::nullopt);
  EXPECT_EQ(player->calls, (std::vector<std::string>{"setReleaseMode(stop)", playBell}));

  // Read at each ring: once the desktop is no longer quiet, the bell rings again.
  player->calls.clear();
  quiet = false;
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));
}

TEST_F(AudioServiceTest, ANewRingRestartsTheBellWithAFreshWindow) {
  awaitTask(service.playTransitionSound(true));
  time->advance(5s);
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, loop, playBell}));

  // The first ring's stop, due at 15 s, never fires; the second's fires at 20 s.
  time->advance(15s - 1ms);
  EXPECT_EQ(player->calls.size(), 4u);
  time->advance(1ms);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, loop, playBell, stop}));
  time->advance(60s);
  EXPECT_EQ(player->calls.size(), 5u);
}

// The old stop falls due while the newer ring waits for the player; had it not been cancelled
// first, it would silence the bell that is just starting.
TEST_F(AudioServiceTest, AnOldStopCannotFallDueWhileANewerRingIsStarting) {
  awaitTask(service.playTransitionSound(true));
  time->advance(14s);
  player->playBehaviour.heldAt = &gate;
  auto ringing = service.playTransitionSound(true);
  time->advance(5s);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, loop, playBell}));

  gate.open();
  awaitTask(std::move(ringing));
  time->advance(15s);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, loop, playBell, stop}));
}

TEST_F(AudioServiceTest, StopSoundSilencesAtOnceAndCancelsThePendingStop) {
  awaitTask(service.playTransitionSound(true));
  time->advance(3s);
  awaitTask(service.stopSound());
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, stop}));
  EXPECT_EQ(time->activeTimers(), 0u);

  time->advance(30s);
  EXPECT_EQ(player->calls.size(), 3u);

  // Also when nothing rings and nothing is pending.
  awaitTask(service.stopSound());
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, stop, stop}));
}

struct PlayFailureCase {
  const char* name;
  FakeAudioPlayer::Behaviour setReleaseMode;
  FakeAudioPlayer::Behaviour play;
  std::vector<std::string> calls;  // what reached the player in the failing ring
};

// However the player fails, the ring completes quietly and leaves no stop pending, also none for
// a bell that rang before (its stop was cancelled and is not armed again).
TEST_F(AudioServiceTest, AFailingPlayerNeverFailsARingAndLeavesNoStopPending) {
  using enum FakeAudioPlayer::Failure;
  const std::vector<PlayFailureCase> cases = {
      {"release mode fails at once", {atOnce}, {}, {loop}},
      {"release mode fails later", {later}, {}, {loop}},
      {"play fails at once", {}, {atOnce}, {loop, playBell}},
      {"play fails later", {}, {later}, {loop, playBell}},
  };
  for (const auto& failure : cases) {
    SCOPED_TRACE(failure.name);
    auto caseTime = std::make_shared<FakeTime>();
    auto casePlayer = std::make_shared<FakeAudioPlayer>();
    Gate caseGate;
    // A failure through the task comes while the ring waits for it.
    const auto held = [&caseGate](FakeAudioPlayer::Behaviour behaviour) {
      if (behaviour.failure == later) behaviour.heldAt = &caseGate;
      return behaviour;
    };
    AudioService caseService{casePlayer, caseTime};
    awaitTask(caseService.playTransitionSound(true));
    caseTime->advance(1s);
    casePlayer->calls.clear();

    casePlayer->setReleaseModeBehaviour = held(failure.setReleaseMode);
    casePlayer->playBehaviour = held(failure.play);
    auto ringing = caseService.playTransitionSound(true);
    caseGate.open();
    EXPECT_NO_THROW(awaitTask(std::move(ringing)));
    EXPECT_EQ(casePlayer->calls, failure.calls);
    EXPECT_EQ(caseTime->activeTimers(), 0u);

    caseTime->advance(60s);
    EXPECT_EQ(casePlayer->calls, failure.calls) << "no stop may fire after a failed ring";
  }
}

TEST_F(AudioServiceTest, AFailingStopNeverFailsAndLeavesNoStopPending) {
  using enum FakeAudioPlayer::Failure;
  for (auto failure : {atOnce, later}) {
    SCOPED_TRACE(failure == atOnce ? "at once" : "through the task");
    awaitTask(service.playTransitionSound(true));
    player->stopBehaviour = {failure};
    EXPECT_NO_THROW(awaitTask(service.stopSound()));
    EXPECT_EQ(time->activeTimers(), 0u);
  }
  player->calls.clear();
  time->advance(60s);
  EXPECT_TRUE(player->calls.empty());
}

// A player stuck on a hung audio server: neither operation waits for it beyond the limit, and a
// bell that starts late still gets its full window, counted from when it became audible.
TEST_F(AudioServiceTest, NeverWaitsForAStuckPlayerBeyondTheLimit) {
  player->playBehaviour.heldAt = &gate;
  auto ringing = service.playTransitionSound(true);
  time->advance(AudioService::playerWaitLimit - 1ms);
  EXPECT_FALSE(ringing.isReady());
  time->advance(1ms);
  EXPECT_TRUE(ringing.isReady());
  EXPECT_FALSE(service.isRinging());

  time->advance(10s);
  gate.open();
  EXPECT_TRUE(service.isRinging());
  time->advance(15s - 1ms);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));
  time->advance(1ms);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, stop}));

  Gate stopGate;
  player->stopBehaviour.heldAt = &stopGate;
  auto stopping = service.stopSound();
  time->advance(AudioService::playerWaitLimit);
  EXPECT_TRUE(stopping.isReady());
  stopGate.open();
}

// A ring that completes after a stop (or a newer ring) began arms nothing: the stop was last.
TEST_F(AudioServiceTest, ALateStartAfterAStopArmsNothing) {
  player->playBehaviour.heldAt = &gate;
  auto ringing = service.playTransitionSound(true);
  player->playBehaviour.heldAt = nullptr;
  awaitTask(service.stopSound());
  gate.open();
  awaitTask(std::move(ringing));
  EXPECT_FALSE(service.isRinging());
  EXPECT_EQ(time->activeTimers(), 0u);
}

// What the window and the notification read: ringing from the audible start until any end, and
// how much of the window is left.
TEST_F(AudioServiceTest, TellsWhetherTheBellRingsAndHowLongItHasLeft) {
  std::vector<bool> seen;
  auto watch = service.watchRinging([&seen](bool ringing) { seen.push_back(ringing); });
  EXPECT_FALSE(service.isRinging());
  EXPECT_EQ(service.ringingLeft(), std::nullopt);

  awaitTask(service.playTransitionSound(true));
  time->advance(4s);
  EXPECT_TRUE(service.isRinging());
  EXPECT_EQ(service.ringingLeft(), std::optional(11000ms));
  awaitTask(service.playTransitionSound(true));  // a restart is no change
  time->advance(15s);                            // the window runs out
  EXPECT_EQ(service.ringingLeft(), std::nullopt);

  awaitTask(service.playTransitionSound(true));
  awaitTask(service.stopSound());
  awaitTask(service.playTransitionSound(false));  // disabled rings nothing

  awaitTask(service.playTransitionSound(true));
  player->playBehaviour = {FakeAudioPlayer::Failure::later};
  awaitTask(service.playTransitionSound(true));  // a failed ring leaves the player silent
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true, false}));

  watch.reset();
  player->playBehaviour = {};
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(seen.size(), 6u) << "a dropped watch hears nothing more";
}

const std::string once = "setReleaseMode(stop)";

struct LengthCase {
  const char* name;
  BellChoice::Length length;
  std::vector<std::string> calls;  // what reached the player by the end
  bool ringsAfterAnHour;
};

// How long the bell rings, in virtual time: once ends with the sound (4 s here) and leaves the
// player to fall silent by itself; 15 seconds stops it at 15 s; until stopped never stops it.
TEST_F(AudioServiceTest, TheBellRingsOnceForFifteenSecondsOrUntilStopped) {
  const std::vector<LengthCase> cases = {
      {"once", BellChoice::Length::once, {once, playBell}, false},
      {"15 s", BellChoice::Length::fifteenSeconds, {loop, playBell, stop}, false},
      {"until stopped", BellChoice::Length::untilStopped, {loop, playBell}, true},
  };
  for (const auto& length : cases) {
    SCOPED_TRACE(length.name);
    auto caseTime = std::make_shared<FakeTime>();
    auto casePlayer = std::make_shared<FakeAudioPlayer>();
    AudioService caseService{casePlayer, caseTime};
    caseService.setBell({.length = length.length});
    awaitTask(caseService.playTransitionSound(true));
    EXPECT_TRUE(caseService.isRinging());

    caseTime->advance(4s - 1ms);
    EXPECT_TRUE(caseService.isRinging()) << "no length ends before the sound does";
    caseTime->advance(1ms);
    EXPECT_EQ(caseService.isRinging(), length.length != BellChoice::Length::once);
    caseTime->advance(11s);
    EXPECT_EQ(caseService.isRinging(), length.length == BellChoice::Length::untilStopped);
    caseTime->advance(1h);
    EXPECT_EQ(caseService.isRinging(), length.ringsAfterAnHour);
    EXPECT_EQ(casePlayer->calls, length.calls);

    awaitTask(caseService.stopSound());
    EXPECT_FALSE(caseService.isRinging());
    EXPECT_EQ(caseTime->activeTimers(), 0u);
  }
}

// The volume goes to the player before the play, and only when it changes: at full volume the
// player hears what it always did.
TEST_F(AudioServiceTest, TheVolumeReachesThePlayerWhenItChanges) {
  service.setBell({.volumePercent = 25});
  awaitTask(service.playTransitionSound(true));
  awaitTask(service.playTransitionSound(true));
  service.setBell({.volumePercent = 250});  // beyond the loudest: the loudest
  awaitTask(service.playTransitionSound(true));
  service.setBell({.volumePercent = -4});
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls,
            (std::vector<std::string>{loop, "setVolume(25)", playBell, loop, playBell, loop, "setVolume(100)",
                                      playBell, loop, "setVolume(0)", playBell}));

  // A volume the player failed to take is told again.
  player->calls.clear();
  service.setBell({.volumePercent = 50});
  player->setVolumeBehaviour = {FakeAudioPlayer::Failure::later};
  awaitTask(service.playTransitionSound(true));
  player->setVolumeBehaviour = {};
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls,
            (std::vector<std::string>{loop, "setVolume(50)", loop, "setVolume(50)", playBell}));
}

TEST_F(AudioServiceTest, RingsTheChosenBellAndGetsItReady) {
  service.setBell({.builtIn = "alarm_beeps", .file = "/home/a/first.wav"});
  EXPECT_TRUE(player->calls.empty()) << "nothing of the sound stack is touched before a session";
  service.setBell({.builtIn = "wood_knock"});
  service.prepareTransitionSound();
  awaitTask(service.playTransitionSound(true));
  service.setBell({.builtIn = "no_such_bell"});  // one that is not there rings as the default
  awaitTask(service.playTransitionSound(true));
  // Chosen during a session: ready by its first ring; the same sound at another volume is not
  // got ready again.
  service.setBell({.builtIn = "alarm_beeps", .file = "/home/a/gong.flac"});
  service.setBell({.builtIn = "alarm_beeps", .file = "/home/a/gong.flac", .volumePercent = 100});
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls,
            (std::vector<std::string>{"prepare(audio/wood_knock.mp3)", loop, "play(audio/wood_knock.mp3)",
                                      "prepare(audio/transition_bell.mp3)", loop, playBell,
                                      // the built-in bell, ready to ring in the file's place
                                      "prepare(audio/alarm_beeps.mp3)", "prepare(file:/home/a/gong.flac)",
                                      loop, "play(file:/home/a/gong.flac)"}));
}

// A file that fails as a ring begins gives way to the built-in bell, said once on stderr; a
// player that fails (no sound server) is not helped by another sound, so nothing more is tried.
TEST_F(AudioServiceTest, AFileThatFailsGivesWayToTheBuiltInBellSaidOnce) {
  player->undecodableFiles = {"/home/a/gone.wav"};
  service.setBell({.builtIn = "bright_chime", .file = "/home/a/gone.wav"});
  ::testing::internal::CaptureStderr();
  awaitTask(service.playTransitionSound(true));
  awaitTask(service.playTransitionSound(true));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      said,
      "kestrow: /home/a/gone.wav cannot be the bell: it holds no sound; Kestrow's own bell rings instead\n");
  EXPECT_TRUE(service.isRinging());
  const std::vector<std::string> fellBack = {loop, "play(file:/home/a/gone.wav)",
                                             "play(audio/bright_chime.mp3)"};
  EXPECT_EQ(player->calls, (std::vector<std::string>{fellBack[0], fellBack[1], fellBack[2], fellBack[0],
                                                     fellBack[1], fellBack[2]}));
  time->advance(15s);
  EXPECT_FALSE(service.isRinging()) << "the built-in bell keeps the chosen length";

  player->calls.clear();
  service.setBell({.file = "/home/a/other.wav"});
  player->playBehaviour = {FakeAudioPlayer::Failure::later};
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls, (std::vector<std::string>{loop, "play(file:/home/a/other.wav)"}));
  EXPECT_FALSE(service.isRinging());
}

// A try plays the given bell once, whatever its length, and says what kept it from ringing; the
// session's own choice is left as it was.
TEST_F(AudioServiceTest, ATryPlaysTheGivenBellOnceAndSaysWhyItCannot) {
  service.setBell({.length = BellChoice::Length::untilStopped});
  EXPECT_EQ(awaitTask(service.tryBell(
                {.builtIn = "alarm_beeps", .volumePercent = 40, .length = BellChoice::Length::untilStopped})),
            std::nullopt);
  EXPECT_EQ(player->calls, (std::vector<std::string>{once, "setVolume(40)", "play(audio/alarm_beeps.mp3)"}));
  EXPECT_TRUE(service.isRinging());
  time->advance(4s);
  EXPECT_FALSE(service.isRinging());

  player->calls.clear();
  player->undecodableFiles = {"/home/a/gone.wav"};
  EXPECT_EQ(awaitTask(service.tryBell({.file = "/home/a/gone.wav"})),
            std::optional(QStringLiteral("/home/a/gone.wav cannot be the bell: it holds no sound")));
  EXPECT_EQ(player->calls, (std::vector<std::string>{once, "setVolume(100)", "play(file:/home/a/gone.wav)"}))
      << "a try does not ring another bell in the file's place";

  player->calls.clear();
  awaitTask(service.playTransitionSound(true));
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));
  EXPECT_EQ(service.bell(), BellChoice{.length = BellChoice::Length::untilStopped});
}

}  // namespace
}  // namespace kestrow
