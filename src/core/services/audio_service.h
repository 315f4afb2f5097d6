#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_player.h"
#include "platform/time/timers.h"

namespace kestrow {

// Rings the transition bell at a phase change or at the end of a session: the bell loops for
// 15 seconds from the moment it starts playing, unless it is stopped earlier or rung again, which
// starts it over with a fresh 15 seconds.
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
  static QCoro::Task<> _start(std::shared_ptr<Shared> shared, std::uint64_t ring);
  static QCoro::Task<> _stopPlayer(std::shared_ptr<platform::AudioPlayer> player);

  std::shared_ptr<Shared> _shared;
};

}  // namespace kestrow
