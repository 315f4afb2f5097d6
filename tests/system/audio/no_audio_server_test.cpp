/*
 * Redirects the PulseAudio client to a dead socket before the first test, then checks how the
 * failure travels. The player used directly reports it as an exception from the awaited play,
 * while the service wrapped around the same kind of player absorbs it and leaves no timer behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/services/audio_service.h"
#include "platform/audio/audio_player_error.h"
#include "platform/audio/pulse_audio_player.h"
#include "support/await_task.h"
#include "support/fake_time.h"

// The real player on a desktop without any audio server: it must find out and say so.
namespace kestrow {
namespace {

using platform::AssetSource;
using platform::AudioPlayerError;
using platform::PulseAudioPlayer;
using testing::awaitTask;
using testing::FakeTime;

// Points the sound server at a socket that does not exist.
class NoAudioServer final : public ::testing::Environment {
 public:
  void SetUp() override { qputenv("PULSE_SERVER", "unix:/nonexistent/kestrow-no-audio-server"); }
};
// Registered during static initialization, so `SetUp` changes the environment before a test
// creates a player. GoogleTest takes ownership of the object, which is why nothing here deletes
// it.
const auto* const noAudioServer = ::testing::AddGlobalTestEnvironment(new NoAudioServer);

std::shared_ptr<PulseAudioPlayer> makePlayer() {
  return std::make_shared<PulseAudioPlayer>(PulseAudioPlayer::Identity{"Kestrow", "io.example.Kestrow"});
}

TEST(NoAudioServer, PlayFailsSayingThereIsNoSoundServer) {
  auto owned = makePlayer();
  auto& player = *owned;
  try {
    awaitTask(player.play(AssetSource{AudioService::transitionSound}));
    FAIL() << "play succeeded without an audio server";
  } catch (const AudioPlayerError& error) {
    EXPECT_THAT(error.what(), ::testing::StartsWith("AudioPlayerError: no sound server"));
  }
  // Stopping after a failed play must be harmless, since nothing ever began.
  EXPECT_NO_THROW(awaitTask(player.stop()));
}

TEST(NoAudioServer, TheServiceCompletesQuietlyWithNoStopPending) {
  auto time = std::make_shared<FakeTime>();
  AudioService service{makePlayer(), time};
  EXPECT_NO_THROW(awaitTask(service.playTransitionSound(true)));
  // Virtual time is never advanced here, so a timer started by the service would still be counted.
  EXPECT_EQ(time->activeTimers(), 0u);
  EXPECT_NO_THROW(awaitTask(service.stopSound()));
}

}  // namespace
}  // namespace kestrow
