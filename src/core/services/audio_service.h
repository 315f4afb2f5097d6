#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

#include "platform/audio/audio_player.h"
#include "platform/time/timers.h"

namespace kestrow {

// Rings the transition bell at a phase change or at the end of a session: the bell loops for
// 15 seconds from the moment it starts playing, unless it is stopped earlier or rung again, which
// starts it over with a fresh 15 seconds.
//
// Neither operation ever fails: every error of the audio player is swallowed, since a missing
// sound must never disturb a session. One instance lives for the whole run.
class AudioService {
 public:
  static constexpr auto ringingWindow = std::chrono::seconds(15);
  static inline const QString transitionSound =
      QStringLiteral("audio/vantrel-creepy-halloween-bells-loop-408748.mp3");

  AudioService(std::shared_ptr<platform::AudioPlayer> player, std::shared_ptr<platform::Timers> timers);
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // Rings the bell from its beginning and arms its stop; completes once it rings, or as soon as
  // the player has failed. With `enabled` false it does nothing at all (a bell that is ringing
  // goes on ringing).
  QCoro::Task<> playTransitionSound(bool enabled);

  // Silences the bell, also when nothing rings; no stop stays pending.
  QCoro::Task<> stopSound();

 private:
  std::shared_ptr<platform::AudioPlayer> _player;
  std::shared_ptr<platform::Timers> _timers;
  // The pending stop of the bell that rings now; empty, cancelled or fired when none is pending.
  std::unique_ptr<platform::Timer> _stopTimer;
};

}  // namespace kestrow
