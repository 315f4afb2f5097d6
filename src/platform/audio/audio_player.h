#pragma once

#include <QCoro/QCoroTask>
#include <QString>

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

// Plays the application's own sounds, one at a time.
//
// Every operation reports failure by throwing AudioPlayerError through its task; none waits
// without a bound.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  // Applies to the sound playing now and to every later one.
  virtual QCoro::Task<> setReleaseMode(ReleaseMode mode) = 0;

  // Loads `source` anew and plays it from its beginning, replacing whatever played before.
  // Completes once playback has begun. A play that fails leaves the player silent.
  virtual QCoro::Task<> play(AssetSource source) = 0;

  // Silences the player; completes once it has stopped. Stopping a silent player is no error.
  virtual QCoro::Task<> stop() = 0;

  // Gets ready to play `source` soon, in the background, so that its first play is as quick as
  // every later one. Returns at once and reports nothing: a play reports what went wrong.
  virtual void prepare(AssetSource source) = 0;
};

}  // namespace kestrow::platform
