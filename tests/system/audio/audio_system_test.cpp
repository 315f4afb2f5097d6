#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "core/bells/bell_choice.h"
#include "core/services/audio_service.h"
#include "platform/audio/audio_player_error.h"
#include "platform/audio/decoded_sound.h"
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
using testing::recordingRate;
using testing::runEventLoop;
using testing::SinkRecorder;

const AssetSource bell{AudioService::transitionSound};
const PulseAudioPlayer::Identity identity{"Kestrow", "io.example.Kestrow"};

std::shared_ptr<PulseAudioPlayer> makePlayer() { return std::make_shared<PulseAudioPlayer>(identity); }

// The bell's RMS over a stretch of ringing is about 0.1; silence on a null sink is exactly 0.
constexpr double ringingAtLeast = 0.01;
constexpr double silentBelow = 0.001;
// How long after a stop the recording may still carry sound: what the player had handed the sink
// plays out, and on a busy machine parec hands over what it recorded late (or little at all for a
// while). A bell that was not stopped rings on far longer than this.
constexpr int settleSeconds = 4;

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
  // After a stop: within settleSeconds, a whole second of recording (enough frames, all quiet).
  ::testing::AssertionResult fallsSilent() {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    for (int second = 0; second < settleSeconds; ++second) {
      last = isSilent(1000ms);
      if (last) return last;
    }
    return last << " (still, " << settleSeconds << " s after the stop)";
  }

  SinkRecorder recorder;
};
using AudioServiceOnPulseAudio = OnPulseAudio;
using PlayerOnPulseAudio = OnPulseAudio;

template <typename T>
std::string failureOf(QCoro::Task<T> task) {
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
  EXPECT_TRUE(fallsSilent());
}

// The fifteen seconds count from the first sample heard, also when the sound server is slow to
// begin: here it hangs for a second just as the bell is asked for. The recording starts before
// the bell, and what it holds from the first sample above silence to the last lasts 15 s.
TEST_F(AudioServiceOnPulseAudio, TheBellIsHeardForFifteenSeconds) {
  const pid_t server = qEnvironmentVariableIntValue("KESTROW_TEST_PULSE_PID");
  ASSERT_GT(server, 0) << "KESTROW_TEST_PULSE_PID is not set: run the system tests through ./test.sh";
  for (const auto hang : {0ms, 1000ms}) {
    SCOPED_TRACE("the server hangs for " + std::to_string(hang.count()) + " ms");
    // Connected and decoded ahead, as the program prepares its player.
    const auto player = makePlayer();
    player->prepare(bell);
    runEventLoop(500ms);
    AudioService service{player, std::make_shared<platform::QtTimers>()};
    std::optional<QCoro::Task<>> ringing;
    QTimer::singleShot(500ms, [&] {
      if (hang > 0ms) {
        kill(server, SIGSTOP);
        QTimer::singleShot(hang, [server] { kill(server, SIGCONT); });
      }
      ringing.emplace(service.playTransitionSound(true));
    });
    const std::vector<float> heard = recorder.capture(19s);
    kill(server, SIGCONT);
    ASSERT_TRUE(ringing.has_value());
    awaitTask(std::move(*ringing));
    ASSERT_GE(heard.size(), enoughFrames(19s));

    // A null sink's silence is exact zeros; the bell's quietest stretch is still far above this.
    const auto audible = [](float sample) { return std::abs(sample) > 1e-4F; };
    const auto first = std::find_if(heard.begin(), heard.end(), audible);
    ASSERT_NE(first, heard.end()) << "the bell was never heard";
    const auto last = std::find_if(heard.rbegin(), heard.rend(), audible).base();
    ASSERT_LT(last - heard.begin(), static_cast<std::ptrdiff_t>(heard.size()) - recordingRate)
        << "still ringing at the end of the recording";
    EXPECT_NEAR(static_cast<double>(last - first) / recordingRate, 15.0, 0.1);
  }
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

// The bell's length in frames, decoded as the player decodes it.
std::size_t bellFrames() {
  QFile asset(QStringLiteral(":/assets/") + bell.path);
  if (!asset.open(QIODevice::ReadOnly)) throw std::runtime_error("the bell is not among the resources");
  const platform::DecodedSound sound = platform::decodeMpegAudio(asset.readAll());
  return sound.samples.size() / sound.channels;
}

// A looping bell has no seam: every sample heard comes again exactly one bell later. A gap or a
// restart at the join, even of one millisecond, shifts all that follows it.
TEST_F(PlayerOnPulseAudio, ALoopJoinsEndToStartWithoutASeam) {
  const std::size_t period = bellFrames();
  ASSERT_GT(period, static_cast<std::size_t>(recordingRate)) << "a bell of at least a second";
  auto player = makePlayer();
  awaitTask(player->setReleaseMode(ReleaseMode::loop));
  awaitTask(player->play(bell));
  const std::vector<float> heard = recorder.capture(std::chrono::milliseconds(2 * period * 1000 / recordingRate + 1500));
  awaitTask(player->stop());
  // A bell and a bit more, so that the comparison crosses a join wherever the recording began.
  const std::size_t compared = period + static_cast<std::size_t>(recordingRate) / 2;
  ASSERT_GE(heard.size(), period + compared);

  float largest = 0;
  float louder = 0;
  std::size_t worstAt = 0;
  for (std::size_t i = 0; i < compared; ++i) {
    const float difference = std::abs(heard[i] - heard[i + period]);
    if (difference > largest) largest = difference, worstAt = i;
    louder = std::max(louder, std::abs(heard[i]));
  }
  EXPECT_GT(louder, 0.1F) << "the bell was heard";
  EXPECT_LT(largest, 0.01F) << "at " << static_cast<double>(worstAt) / recordingRate << " s into the recording";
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
    EXPECT_TRUE(fallsSilent());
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
  EXPECT_TRUE(fallsSilent());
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

// A steady sine of the person's own, made by sox as a sound file: at half of full scale, so its RMS
// is 0.354 at full volume wherever a recording begins.
QString steadyTone(const QTemporaryDir& folder, const QString& name, int rate, int channels,
                   double seconds = 2.0) {
  const QString path = folder.filePath(name);
  QProcess sox;
  sox.start(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
             QString::number(channels), path, QStringLiteral("synth"), QString::number(seconds),
             QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")});
  EXPECT_TRUE(sox.waitForFinished(30000) && sox.exitCode() == 0) << sox.readAllStandardError().toStdString();
  return path;
}

// The sink's own volume, as pactl reports it.
QString sinkVolume() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"),
              {QStringLiteral("get-sink-volume"), qEnvironmentVariable("KESTROW_TEST_PULSE_SINK")});
  EXPECT_TRUE(pactl.waitForFinished(10000) && pactl.exitCode() == 0) << "pactl get-sink-volume";
  return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

// The volume is set on Kestrow's own stream: 25 % there is (1/4)^3 of full scale in amplitude, as
// the server's volumes are cubic, and the sink's own volume does not move. The full volume after it
// is the full volume again.
TEST_F(PlayerOnPulseAudio, TheVolumeIsSetOnKestrowsOwnStream) {
  QTemporaryDir folder;
  const QString tone = steadyTone(folder, QStringLiteral("tone.wav"), 44100, 2);
  const QString sinkBefore = sinkVolume();
  auto player = makePlayer();
  awaitTask(player->setReleaseMode(ReleaseMode::loop));
  double rms[2] = {};
  for (const int percent : {25, 100}) {
    SCOPED_TRACE(std::to_string(percent) + " %");
    awaitTask(player->setVolume(percent));
    EXPECT_EQ(awaitTask(player->play(platform::FileSource{tone})), 2000ms) << "one pass of the file";
    runEventLoop(300ms);
    const QString inputs = sinkInputs();
    EXPECT_TRUE(inputs.contains(QStringLiteral(" %1% ").arg(percent))) << inputs.toStdString();
    const auto heard = recorder.record(1000ms);
    ASSERT_GE(heard.frames, enoughFrames(1000ms));
    rms[percent == 100 ? 1 : 0] = heard.rms;
    EXPECT_EQ(sinkVolume(), sinkBefore) << "the sink's volume is left as it was";
    awaitTask(player->stop());
  }
  EXPECT_NEAR(rms[1], 0.354, 0.02);
  EXPECT_NEAR(rms[0] / rms[1], 1.0 / 64, 0.15 / 64);
}

// A file of the person's own plays at its own rate and channels, and from memory: once prepared,
// it rings even when the file has gone since.
TEST_F(PlayerOnPulseAudio, APersonsFilePlaysAtItsOwnRateAndChannelsFromMemory) {
  QTemporaryDir folder;
  const QString tone = steadyTone(folder, QStringLiteral("surround.flac"), 48000, 8);
  auto player = makePlayer();
  player->prepare(platform::FileSource{tone});
  runEventLoop(500ms);
  ASSERT_TRUE(QFile::remove(tone));
  awaitTask(player->setReleaseMode(ReleaseMode::loop));
  awaitTask(player->play(platform::FileSource{tone}));
  const QString inputs = sinkInputs();
  // The stream's sample format as the sound server lists its inputs: eight channels at 48 kHz.
  EXPECT_TRUE(inputs.contains(QStringLiteral("s16le 8ch 48000Hz")))
      << inputs.toStdString();
  EXPECT_TRUE(rings(1000ms));
  awaitTask(player->stop());

  // Never prepared and gone: the play fails as the sound's fault, naming the file.
  const QString gone = folder.filePath(QStringLiteral("gone.wav"));
  try {
    awaitTask(player->play(platform::FileSource{gone}));
    ADD_FAILURE() << "a file that is not there played";
  } catch (const AudioPlayerError& error) {
    EXPECT_EQ(error.cause(), AudioPlayerError::Cause::sound);
    EXPECT_EQ(error.reason(), gone.toStdString() + " cannot be the bell: there is no such file");
  }
}

// A session is never silent because of a file: the service rings Kestrow's own bell in its place.
TEST_F(AudioServiceOnPulseAudio, AFileThatCannotRingGivesWayToKestrowsOwnBell) {
  QTemporaryDir folder;
  AudioService service{makePlayer(), std::make_shared<platform::QtTimers>()};
  service.setBell({.file = folder.filePath(QStringLiteral("gone.wav")).toStdString()});
  ::testing::internal::CaptureStderr();
  awaitTask(service.playTransitionSound(true));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("Kestrow's own bell rings instead"));
  EXPECT_TRUE(service.isRinging());
  EXPECT_TRUE(rings(1500ms));
  awaitTask(service.stopSound());
}

}  // namespace
}  // namespace kestrow
