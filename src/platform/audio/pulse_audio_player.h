#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_player.h"
#include "platform/audio/audio_player_error.h"

namespace kestrow::platform {

// The audio player on the PulseAudio sound server (PipeWire's PulseAudio service included).
//
// Each sound is decoded once into memory and played from there, so a play is heard within a few
// tens of milliseconds and a loop joins end to start without a seam. Sounds play as events of
// their own application (the stream's role is "event"), so desktops can set their volume apart
// from music.
//
// Nothing here ever waits on the sound server: the server is spoken to from its own thread, and
// every call returns at once. A play completes once the server has begun to play the sound (its
// first samples are on their way to the speaker), and fails with AudioPlayerError when there is no
// server, when the asset is not among the resources or a sound cannot be read or decoded, when the server has
// not begun within `startTimeout` (a hung server), and when a newer play or a stop supersedes it.
//
// Assets are Qt resources: the source "audio/bell.mp3" plays ":/assets/audio/bell.mp3".
class PulseAudioPlayer final : public AudioPlayer {
 public:
  // How the sound server and desktop name what plays.
  struct Identity {
    QString applicationName;  // "Kestrow"
    QString applicationId;    // the desktop entry's and icon's name; may be empty
  };

  explicit PulseAudioPlayer(Identity identity, std::chrono::milliseconds startTimeout = std::chrono::seconds(5));
  ~PulseAudioPlayer() override;
  PulseAudioPlayer(const PulseAudioPlayer&) = delete;
  PulseAudioPlayer& operator=(const PulseAudioPlayer&) = delete;

  QCoro::Task<> setReleaseMode(ReleaseMode mode) override;
  QCoro::Task<> setVolume(int percent) override;
  QCoro::Task<std::chrono::milliseconds> play(SoundSource source) override;
  QCoro::Task<> stop() override;

  // Decodes `source` and connects to the sound server (again, if the server went away since).
  void prepare(SoundSource source) override;

  class Engine;

  // Why an operation failed, as the server's thread reports it.
  struct Failure {
    std::string reason;
    AudioPlayerError::Cause cause = AudioPlayerError::Cause::player;
  };

 private:
  class Completion;

  std::shared_ptr<Completion> _begin(std::uint64_t id, bool isPlay);
  void _settle(std::uint64_t id, std::optional<Failure> error, std::chrono::milliseconds length);
  void _supersedePlays(const std::string& reason);
  Engine& _engine();

  Identity _identity;
  std::chrono::milliseconds _startTimeout;
  bool _loop = false;
  int _volume = 100;
  std::uint64_t _nextId = 0;
  // Operations waiting for the server's thread, by id; plays are marked to be superseded.
  std::map<std::uint64_t, std::pair<std::shared_ptr<Completion>, bool>> _waiting;
  // Receives the server thread's reports on the UI thread.
  std::unique_ptr<QObject> _receiver;
  // Declared last, so it is stopped (its thread joined) before the receiver goes.
  std::unique_ptr<Engine> _engineInstance;
};

}  // namespace kestrow::platform
