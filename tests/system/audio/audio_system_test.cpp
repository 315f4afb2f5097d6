#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/services/audio_service.h"
#include "platform/audio/audio_player_error.h"
#include "platform/audio/pulse_audio_player.h"
#include "platform/time/timers.h"
#include "sink_recorder.h"
#include "support/await_task.h"

// The real player and the real service, playing into the null sink of the PulseAudio server that
// the test command starts, and heard through a recording of that sink's monitor.
namespace kestrow {
namespace {

using namespace std::chrono_literals;
using platform::AssetSource;
using platform::AudioPlayerError;
using platform::PulseAudioPlayer;
using platform::ReleaseMode;
using testing::awaitTask;
using testing::Recording;
using testing::runEventLoop;
using testing::SinkRecorder;

const AssetSource bell{AudioService::transitionSound};
const PulseAudioPlayer::Identity identity{"Kestrow", "io.example.Kestrow"};

std::shared_ptr<PulseAudioPlayer> makePlayer() { return std::make_shared<PulseAudioPlayer>(identity); }

// The bell's RMS over a stretch of ringing is about 0.1; silence on a null sink is exactly 0.
constexpr double ringingAtLeast = 0.01;
constexpr double silentBelow = 0.001;
// Time for the sink to play out what the player had already handed it before it stopped.
constexpr auto drain = 300ms;

// Half the frames a recording of `duration` should hold: a recording that got less than that says
// nothing about what played.
std::size_t enoughFrames(std::chrono::milliseconds duration) {
  return static_cast<std::size_t>(44'100 * duration.count() / 1000 / 2);
}

::testing::AssertionResult ringingIn(const Recording& recording, std::chrono::milliseconds duration) {
  if (recording.frames < enoughFrames(duration)) {
    return ::testing::AssertionFailure() << "the recording holds only " << recording.frames << " frames";
  }
  if (recording.rms <= ringingAtLeast) return ::testing::AssertionFailure() << "silent: RMS " << recording.rms;
  return ::testing::AssertionSuccess() << "ringing: RMS " << recording.rms;
}

::testing::AssertionResult silentIn(const Recording& recording, std::chrono::milliseconds duration) {
  if (recording.frames < enoughFrames(duration)) {
    return ::testing::AssertionFailure() << "the recording holds only " << recording.frames << " frames";
  }
  if (recording.rms >= silentBelow) return ::testing::AssertionFailure() << "audible: RMS " << recording.rms;
  return ::testing::AssertionSuccess() << "silent: RMS " << recording.rms;
}

// Every test listens to the sink from its start.
class OnPulseAudio : public ::testing::Test {
 protected:
  ::testing::AssertionResult rings(std::chrono::milliseconds duration) {
    return ringingIn(recorder.record(duration), duration);
  }
  ::testing::AssertionResult isSilent(std::chrono::milliseconds duration) {
    return silentIn(recorder.record(duration), duration);
  }

  SinkRecorder recorder;
};
using AudioServiceOnPulseAudio = OnPulseAudio;
using PlayerOnPulseAudio = OnPulseAudio;

std::string failureOf(QCoro::Task<> task) {
  try {
    awaitTask(std::move(task));
  } catch (const AudioPlayerError& error) {
    return error.what();
  }
  return "no failure";
}

TEST_F(AudioServiceOnPulseAudio, TheBellRingsUntilStopSound) {
  AudioService service{makePlayer(), std::make_shared<platform::QtTimers>()};
  awaitTask(service.playTransitionSound(true));
  EXPECT_TRUE(rings(1500ms));

  awaitTask(service.stopSound());
  runEventLoop(drain);
  EXPECT_TRUE(isSilent(1000ms));
}

TEST_F(AudioServiceOnPulseAudio, TheBellRingsForFifteenSecondsThenFallsSilent) {
  AudioService service{makePlayer(), std::make_shared<platform::QtTimers>()};
  awaitTask(service.playTransitionSound(true));
  // 11 to 13.5 s: the bell has looped twice and is striking again.
  runEventLoop(11s);
  EXPECT_TRUE(rings(2500ms));
  // From about 15.8 s on, the stop has come.
  runEventLoop(2200ms);
  EXPECT_TRUE(isSilent(1500ms));
}

// The bell lasts 4 seconds; from 4.6 to 6.6 s only a looping player still sounds.
TEST_F(PlayerOnPulseAudio, TheReleaseModeDecidesWhetherTheSoundRepeats) {
  for (const auto mode : {ReleaseMode::loop, ReleaseMode::stop}) {
    const bool loops = mode == ReleaseMode::loop;
    SCOPED_TRACE(loops ? "loop" : "stop");
    auto owned = makePlayer();
    auto& player = *owned;
    awaitTask(player.setReleaseMode(mode));
    awaitTask(player.play(bell));
    runEventLoop(4600ms);
    if (loops) {
      EXPECT_TRUE(rings(2000ms));
    } else {
      EXPECT_TRUE(isSilent(2000ms));
    }
    awaitTask(player.stop());
  }
}

struct BadAsset {
  AssetSource source;
  std::string reason;
};

// A play that fails says which asset and why, and does not leave the sound before it playing.
TEST_F(PlayerOnPulseAudio, AFailedPlayNamesTheAssetAndLeavesThePlayerSilent) {
  const std::vector<BadAsset> cases = {
      {{"audio/missing.mp3"}, "AudioPlayerError: the asset \"audio/missing.mp3\" is not among the resources"},
      {{"test/not_audio.mp3"}, "AudioPlayerError: the sound cannot be decoded"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.source.path.toStdString());
    auto owned = makePlayer();
    auto& player = *owned;
    awaitTask(player.setReleaseMode(ReleaseMode::loop));
    awaitTask(player.play(bell));
    EXPECT_THAT(failureOf(player.play(bad.source)), ::testing::StartsWith(bad.reason));
    runEventLoop(drain);
    EXPECT_TRUE(isSilent(1000ms));
  }
}

// Two quick requests: the older play, not yet begun, fails as superseded; the newer one decides.
TEST_F(PlayerOnPulseAudio, ANewerRequestSupersedesAPlayThatHasNotBegun) {
  auto owned = makePlayer();
  auto& player = *owned;
  auto first = player.play(bell);
  auto second = player.play(bell);
  EXPECT_THAT(failureOf(std::move(first)), ::testing::HasSubstr("a newer play took the place"));
  awaitTask(std::move(second));
  EXPECT_TRUE(rings(1000ms));

  auto third = player.play(bell);
  awaitTask(player.stop());
  EXPECT_THAT(failureOf(std::move(third)), ::testing::HasSubstr("a stop came before it began"));
  runEventLoop(drain);
  EXPECT_TRUE(isSilent(1000ms));
}

// The properties the server and the desktop see on the bell's stream while it plays.
QString sinkInputs() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
  EXPECT_TRUE(pactl.waitForFinished(10000) && pactl.exitCode() == 0) << "pactl list sink-inputs";
  return QString::fromUtf8(pactl.readAllStandardOutput());
}

// Desktops set the volume of event sounds apart from music, and show whose sound it is.
TEST_F(PlayerOnPulseAudio, TheBellPlaysAsAnEventSoundOfKestrow) {
  auto player = makePlayer();
  awaitTask(player->setReleaseMode(ReleaseMode::loop));
  awaitTask(player->play(bell));
  const QString inputs = sinkInputs();
  EXPECT_EQ(inputs.count(QStringLiteral("Sink Input #")), 1) << inputs.toStdString();
  for (const char* property : {"media.role = \"event\"", "application.name = \"Kestrow\"",
                               "application.icon_name = \"io.example.Kestrow\"",
                               "application.id = \"io.example.Kestrow\""}) {
    EXPECT_TRUE(inputs.contains(QString::fromUtf8(property))) << property << " in\n" << inputs.toStdString();
  }
  awaitTask(player->stop());
  EXPECT_TRUE(QTest::qWaitFor([] { return !sinkInputs().contains(QStringLiteral("Sink Input #")); }, 2000))
      << "a stopped bell leaves no stream behind";
}

}  // namespace
}  // namespace kestrow
