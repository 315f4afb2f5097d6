#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <variant>

namespace kestrow::platform {

// What the player does when a sound reaches its end.
enum class ReleaseMode {
  stop,  // stay silent at the end (the player's default)
  loop,  // start again from the beginning, until told to stop
};

// A sound among the application's assets, named by its path below the asset prefix "assets/"
// ("audio/bell.mp3" is the asset "assets/audio/bell.mp3").
struct AssetSource {
  QString path;

  bool operator==(const AssetSource&) const = default;
};

// A sound file of the person's own, by its absolute path; decoded once, when it is first prepared
// or played, and played from memory after that.
struct FileSource {
  QString path;

  bool operator==(const FileSource&) const = default;
};

using SoundSource = std::variant<AssetSource, FileSource>;

// Plays the application's own sounds and the person's own sound files, one at a time.
//
// Every operation reports failure by throwing AudioPlayerError through its task; none waits
// without a bound.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  // Applies to the sound playing now and to every later one.
  virtual QCoro::Task<> setReleaseMode(ReleaseMode mode) = 0;

  // How loud the next plays are, as a share of full volume from 0 to 100 %, set on the player's
  // own stream (never the device's or the desktop's volume). 100 % is the player's default.
  virtual QCoro::Task<> setVolume(int percent) = 0;

  // Plays `source` from its beginning, replacing whatever played before. Completes once playback
  // has begun, with how long one pass of the sound lasts. A play that fails leaves the player
  // silent; a failure of the sound itself (it cannot be read or decoded) has the cause `sound`.
  virtual QCoro::Task<std::chrono::milliseconds> play(SoundSource source) = 0;

  // Silences the player; completes once it has stopped. Stopping a silent player is no error.
  virtual QCoro::Task<> stop() = 0;

  // Gets ready to play `source` soon, in the background, so that its first play is as quick as
  // every later one. Returns at once and reports nothing: a play reports what went wrong.
  // Preparing a file decodes it anew when it changed since it was last decoded.
  virtual void prepare(SoundSource source) = 0;
};

}  // namespace kestrow::platform
