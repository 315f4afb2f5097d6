#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "support/await_task.h"
#include "support/fake_time.h"
#include "support/gate.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;
using platform::AssetSource;
using platform::ReleaseMode;
using testing::FakeTime;
using testing::Gate;
using testing::awaitTask;

// A player that writes down every call and can be told to fail or to hold an operation.
class FakePlayer final : public platform::AudioPlayer {
 public:
  enum class Operation { setReleaseMode, play, stop };
  // `atOnce` throws from the call itself; `later` fails through the operation's task.
  enum class Failure { none, atOnce, later };

  struct Behaviour {
    Failure failure = Failure::none;
    bool held = false;  // the operation completes (or fails, when `later`) once `gate` opens
  };

  std::vector<std::string> calls;
  Behaviour setReleaseModeBehaviour;
  Behaviour playBehaviour;
  Behaviour stopBehaviour;
  Gate gate;

  QCoro::Task<> setReleaseMode(ReleaseMode mode) override {
    calls.push_back(mode == ReleaseMode::loop ? "setReleaseMode(loop)" : "setReleaseMode(stop)");
    return run(setReleaseModeBehaviour, "setReleaseMode");
  }
  QCoro::Task<> play(AssetSource source) override {
    calls.push_back("play(" + source.path.toStdString() + ")");
    return run(playBehaviour, "play");
  }
  QCoro::Task<> stop() override {
    calls.push_back("stop");
    return run(stopBehaviour, "stop");
  }

 private:
  // A player's failure thrown from the call itself, before any task exists, is the harshest form
  // it can take.
  QCoro::Task<> run(Behaviour behaviour, std::string what) {
    if (behaviour.failure == Failure::atOnce) throw std::runtime_error(what + " failed at once");
    return runLater(behaviour, std::move(what));
  }
  QCoro::Task<> runLater(Behaviour behaviour, std::string what) {
    if (behaviour.held) co_await gate;
    if (behaviour.failure == Failure::later) throw std::runtime_error(what + " failed later");
  }
};

const std::string loop = "setReleaseMode(loop)";
const std::string playBell = "play(audio/vantrel-creepy-halloween-bells-loop-408748.mp3)";
const std::string stop = "stop";

class AudioServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTime> time = std::make_shared<FakeTime>();
  std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
  AudioService service{player, time};
};

TEST_F(AudioServiceTest, RingsTheBellInALoopAndStopsItFifteenSecondsAfterItBegan) {
  player->playBehaviour.held = true;
  auto ringing = service.playTransitionSound(true);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell}));

  // The window counts from the moment playback has begun, not from the call.
  time->advance(2s);
  EXPECT_EQ(time->activeTimers(), 0u);
  player->gate.open();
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
  player->playBehaviour.held = true;
  auto ringing = service.playTransitionSound(true);
  time->advance(5s);
  EXPECT_EQ(player->calls, (std::vector{loop, playBell, loop, playBell}));

  player->gate.open();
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
  FakePlayer::Behaviour setReleaseMode;
  FakePlayer::Behaviour play;
  std::vector<std::string> calls;  // what reached the player in the failing ring
};

// However the player fails, the ring completes quietly and leaves no stop pending, also none for
// a bell that rang before (its stop was cancelled and is not armed again).
TEST_F(AudioServiceTest, AFailingPlayerNeverFailsARingAndLeavesNoStopPending) {
  using enum FakePlayer::Failure;
  const std::vector<PlayFailureCase> cases = {
      {"release mode fails at once", {atOnce}, {}, {loop}},
      {"release mode fails later", {later, true}, {}, {loop}},
      {"play fails at once", {}, {atOnce}, {loop, playBell}},
      {"play fails later", {}, {later, true}, {loop, playBell}},
  };
  for (const auto& failure : cases) {
    SCOPED_TRACE(failure.name);
    auto caseTime = std::make_shared<FakeTime>();
    auto casePlayer = std::make_shared<FakePlayer>();
    AudioService caseService{casePlayer, caseTime};
    awaitTask(caseService.playTransitionSound(true));
    caseTime->advance(1s);
    casePlayer->calls.clear();

    casePlayer->setReleaseModeBehaviour = failure.setReleaseMode;
    casePlayer->playBehaviour = failure.play;
    auto ringing = caseService.playTransitionSound(true);
    casePlayer->gate.open();
    EXPECT_NO_THROW(awaitTask(std::move(ringing)));
    EXPECT_EQ(casePlayer->calls, failure.calls);
    EXPECT_EQ(caseTime->activeTimers(), 0u);

    caseTime->advance(60s);
    EXPECT_EQ(casePlayer->calls, failure.calls) << "no stop may fire after a failed ring";
  }
}

TEST_F(AudioServiceTest, AFailingStopNeverFailsAndLeavesNoStopPending) {
  using enum FakePlayer::Failure;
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

}  // namespace
}  // namespace kestrow
