#pragma once

#include <QUrl>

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
// Looping is done here, not by Qt: with the GStreamer back-end of Qt 6.4, a sound that Qt starts
// again at its end (by its own looping, by seeking back or by stop and play) often plays on
// without a sound reaching the output. Loading the source anew at each end always sounds; the
// pause it adds is a few tens of milliseconds.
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
  void _onEndOfMedia();
  // Ends a play still waiting for its start: it fails as superseded.
  void _supersedePendingStart();
  void _silence();

  std::chrono::milliseconds _startTimeout;
  ReleaseMode _releaseMode = ReleaseMode::stop;
  // Counts play and stop requests, so that late work of an older one leaves the player alone.
  std::uint64_t _generation = 0;
  // The sound the last play started, until a stop or a failed play; empty when silent.
  QUrl _current;
  std::shared_ptr<PendingStart> _pending;
  // The player is declared after its output so that it is destroyed first.
  std::unique_ptr<QAudioOutput> _output;
  std::unique_ptr<QMediaPlayer> _player;
};

}  // namespace kestrow::platform
