#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/bells/bell_choice.h"
#include "platform/audio/audio_player.h"
#include "platform/time/timers.h"

namespace kestrow {

// Rings the transition bell at a phase change or at the end of a session: the bell loops for
// 15 seconds from the moment it starts playing, unless it is stopped earlier or rung again, which
// starts it over with a fresh 15 seconds.
//
// Which bell rings, how loud and how long is the person's choice (`setBell`): one of Kestrow's
// own or a sound file of theirs, at 0 to 100 % of Kestrow's own stream, once (to its end), for
// 15 seconds as above, or until it is stopped. A file that fails to ring (it went, or changed
// into something that cannot be decoded) gives way to the chosen built-in bell, said once on
// stderr: a session is never silent because of a file.
//
// Neither operation ever fails: every error of the audio player is swallowed, since a missing
// sound must never disturb a session. Neither waits for the player longer than `playerWaitLimit`
// either: a player stuck on a hung audio server must not hold up the phase change that rings it.
// What the player finishes after that still counts (a bell that starts late gets its 15 seconds).
// One instance lives for the whole run.
class AudioService {
 public:
  static constexpr auto ringingWindow = std::chrono::seconds(15);
  static constexpr auto playerWaitLimit = std::chrono::milliseconds(250);
  static inline const QString transitionSound = QStringLiteral("audio/transition_bell.mp3");

  AudioService(std::shared_ptr<platform::AudioPlayer> player, std::shared_ptr<platform::Timers> timers);
  ~AudioService();
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // Rings the bell from its beginning and arms its stop; completes once it rings, as soon as the
  // player has failed, or after `playerWaitLimit`, whichever comes first. With `enabled` false it
  // does nothing at all (a bell that is ringing goes on ringing).
  QCoro::Task<> playTransitionSound(bool enabled);

  // While `quiet` says so, the rings of phase changes (playTransitionSound) ring nothing, as with
  // `enabled` false: the desktop holds notifications back itself (a presentation, a shared
  // screen), and the bell would be heard by everyone there. A try still rings: the person asked
  // for it. Without one, never quiet.
  void silenceWhile(std::function<bool()> quiet);

  // Which bell the next rings ring; the bell ringing now rings on as it began. Before the bell
  // was first got ready it touches neither the player nor the file (a program that never rings
  // never pays for them); after that, a new sound is got ready at once.
  void setBell(const BellChoice& bell);
  const BellChoice& bell() const;

  // Plays `bell` once, to its end, as a try of how it sounds, in place of whatever rang; a ring
  // or `stopSound` after it silences it as it silences any bell. Completes once it is heard, with
  // nothing, or with what kept it from ringing (a file is not replaced by a built-in bell here).
  // Waits for the player no longer than a ring does.
  QCoro::Task<std::optional<QString>> tryBell(BellChoice bell);

  // Gets the bell ready in the background, so that its first ring is as quick as every later
  // one; returns at once. Until then the sound libraries, the decoded bell and the connection to
  // the sound server cost nothing, and a program that never rings never pays for them.
  void prepareTransitionSound();

  // Silences the bell, also when nothing rings; no stop stays pending.
  QCoro::Task<> stopSound();

  // Whether the bell rings now: from the moment the player reports it audible until it is
  // stopped, by its 15 seconds running out, by `stopSound` or by a ring that fails.
  bool isRinging() const;
  // How much of the ringing bell's 15 seconds is left; nothing when the bell is silent.
  std::optional<std::chrono::milliseconds> ringingLeft() const;

  // Calls `listener` with every change of `isRinging`, until the returned handle is dropped.
  [[nodiscard]] std::shared_ptr<void> watchRinging(std::function<void(bool)> listener);

 private:
  struct Shared;

  // Runs `work` (which must swallow its own errors) and completes when it does or after
  // `playerWaitLimit`, whichever comes first.
  QCoro::Task<> _awaitBounded(QCoro::Task<> work);
  // Rings `bell`; with `trying`, once and without a fallback, putting what went wrong in `outcome`.
  static QCoro::Task<> _start(std::shared_ptr<Shared> shared, std::uint64_t ring, BellChoice bell,
                              bool trying, std::shared_ptr<std::optional<QString>> outcome);
  static QCoro::Task<std::chrono::milliseconds> _playChosen(std::shared_ptr<Shared> shared,
                                                            const BellChoice& bell, bool trying);
  static QCoro::Task<> _stopPlayer(std::shared_ptr<platform::AudioPlayer> player);

  std::shared_ptr<Shared> _shared;
};

// What keeps the sound file at `path` from ringing as the bell, in a sentence that names the file
// (it cannot be read, is a named pipe, a device or a folder, is larger than 20 MB or longer than
// 10 minutes, is not WAV, FLAC, Ogg Vorbis or MP3, or holds no sound); nothing when it can ring.
// It reads and decodes the whole file, as a ring would (up to a second for the longest), and never
// blocks on what is not a regular file.
std::optional<QString> checkBellFile(const QString& path);

}  // namespace kestrow
