#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/audio/audio_player.h"

class QAudioOutput;
class QMediaPlayer;

namespace kestrow::platform {

// The audio player on Qt Multimedia, always on its GStreamer back-end (the FFmpeg back-end of
// Qt 6.4 ignores endless looping and crashes when no audio server runs).
//
// Assets are Qt resources: the source "audio/bell.mp3" plays ":/assets/audio/bell.mp3". Nothing of
// Qt Multimedia is touched before the first operation, so constructing the player costs nothing
// at start-up.
//
// `play` throws AudioPlayerError when there is no audio output device, when the asset is not
// among the resources, when it cannot be decoded, when playback has not begun within
// `startTimeout`, and when a newer `play` or `stop` supersedes it before it has begun.
class QtAudioPlayer final : public AudioPlayer {
 public:
  explicit QtAudioPlayer(std::chrono::milliseconds startTimeout = std::chrono::seconds(5));
  ~QtAudioPlayer() override;
  QtAudioPlayer(const QtAudioPlayer&) = delete;
  QtAudioPlayer& operator=(const QtAudioPlayer&) = delete;

  QCoro::Task<> setReleaseMode(ReleaseMode mode) override;
  QCoro::Task<> play(AssetSource source) override;
  QCoro::Task<> stop() override;

 private:
  class PendingStart;

  void _ensureMedia();
  void _applyReleaseMode();
  // Ends a play still waiting for its start: it fails as superseded.
  void _supersedePendingStart();
  void _silence();

  std::chrono::milliseconds _startTimeout;
  ReleaseMode _releaseMode = ReleaseMode::stop;
  std::uint64_t _generation = 0;
  std::shared_ptr<PendingStart> _pending;
  // The player is declared after its output so that it is destroyed first.
  std::unique_ptr<QAudioOutput> _output;
  std::unique_ptr<QMediaPlayer> _player;
};

}  // namespace kestrow::platform
