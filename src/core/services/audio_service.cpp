#include "core/services/audio_service.h"

#include <utility>

namespace kestrow {

AudioService::AudioService(std::shared_ptr<platform::AudioPlayer> player,
                           std::shared_ptr<platform::Timers> timers)
    : _player(std::move(player)), _timers(std::move(timers)) {}

QCoro::Task<> AudioService::playTransitionSound(bool enabled) {
  if (!enabled) co_return;
  try {
    // Cancelled before the player is touched, so an old stop cannot fall due while the player is
    // busy starting the new sound and silence it. If starting fails, no stop is armed again.
    if (_stopTimer) _stopTimer->cancel();
    co_await _player->setReleaseMode(platform::ReleaseMode::loop);
    co_await _player->play(platform::AssetSource{transitionSound});
    // Not awaited: stopSound never fails, and the timer's callback has nothing to wait for.
    _stopTimer = _timers->oneShot(ringingWindow, [this] { stopSound(); });
  } catch (...) {
    // A bell that cannot ring is no reason to disturb the session.
  }
}

QCoro::Task<> AudioService::stopSound() {
  // Cancelled first, so that even a failing stop leaves no stop pending.
  if (_stopTimer) _stopTimer->cancel();
  try {
    co_await _player->stop();
  } catch (...) {
    // Nothing more can be done about a player that will not stop.
  }
}

}  // namespace kestrow
