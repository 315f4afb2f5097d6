#include "core/services/audio_service.h"

#include <utility>

#include "platform/support/latch.h"
#include "platform/support/listeners.h"

namespace kestrow {
namespace {

// Opens `done` once `work` has finished; a bounded wait is let go by this or by its time limit.
QCoro::Task<> openWhenDone(QCoro::Task<> work, std::shared_ptr<platform::Latch> done) {
  co_await std::move(work);
  done->open();
}

}  // namespace

// What outlives the service: the player's late completions hold it, not the service.
struct AudioService::Shared {
  std::shared_ptr<platform::AudioPlayer> player;
  std::shared_ptr<platform::Timers> timers;
  // Counts rings and stops: a ring that completes after a newer ring or stop began arms nothing.
  std::uint64_t ring = 0;
  // The pending stop of the bell that rings now; empty, cancelled or fired when none is pending.
  std::unique_ptr<platform::Timer> stopTimer;
  bool ringing = false;
  platform::Listeners<bool> listeners;

  void setRinging(bool now) {
    if (ringing == now) return;
    ringing = now;
    listeners.notify(now);
  }

  // Ends the current ring, if any: no stop stays pending and nothing started earlier arms one.
  void endRing() {
    ++ring;
    if (stopTimer) stopTimer->cancel();
    setRinging(false);
  }
};

AudioService::AudioService(std::shared_ptr<platform::AudioPlayer> player,
                           std::shared_ptr<platform::Timers> timers)
    : _shared(std::make_shared<Shared>()) {
  _shared->player = std::move(player);
  _shared->timers = std::move(timers);
}

AudioService::~AudioService() {
  // A stop must not fall due for a service that is gone.
  if (_shared->stopTimer) _shared->stopTimer->cancel();
  _shared->stopTimer.reset();
}

void AudioService::prepareTransitionSound() {
  _shared->player->prepare(platform::AssetSource{transitionSound});
}

QCoro::Task<> AudioService::playTransitionSound(bool enabled) {
  if (!enabled) co_return;
  // Cancelled before the player is touched, so an old stop cannot fall due while the player is
  // busy starting the new sound and silence it. If starting fails, no stop is armed again.
  const std::uint64_t ring = ++_shared->ring;
  if (_shared->stopTimer) _shared->stopTimer->cancel();
  co_await _awaitBounded(_start(_shared, ring));
}

QCoro::Task<> AudioService::_start(std::shared_ptr<Shared> shared, std::uint64_t ring) {
  try {
    const auto player = shared->player;
    co_await player->setReleaseMode(platform::ReleaseMode::loop);
    co_await player->play(platform::AssetSource{transitionSound});
    if (shared->ring != ring) co_return;  // a newer ring or a stop took over meanwhile
    std::weak_ptr<Shared> weak = shared;
    shared->stopTimer = shared->timers->oneShot(ringingWindow, [weak] {
      const auto alive = weak.lock();
      if (!alive) return;
      alive->endRing();
      // Not awaited: the timer's callback has nothing to wait for, and the stop never fails.
      [[maybe_unused]] auto stopping = _stopPlayer(alive->player);
    });
    shared->setRinging(true);
  } catch (...) {
    // A bell that cannot ring is no reason to disturb the session; the player is silent now.
    if (shared->ring == ring) shared->setRinging(false);
  }
}

QCoro::Task<> AudioService::stopSound() {
  // Cancelled first, so that even a failing stop leaves no stop pending.
  _shared->endRing();
  co_await _awaitBounded(_stopPlayer(_shared->player));
}

QCoro::Task<> AudioService::_stopPlayer(std::shared_ptr<platform::AudioPlayer> player) {
  try {
    co_await player->stop();
  } catch (...) {
    // Nothing more can be done about a player that will not stop.
  }
}

QCoro::Task<> AudioService::_awaitBounded(QCoro::Task<> work) {
  auto done = std::make_shared<platform::Latch>();
  // Not awaited directly: it goes on, and still counts, after the wait has given up on it.
  [[maybe_unused]] auto running = openWhenDone(std::move(work), done);
  if (done->isOpen()) co_return;
  const auto limit = _shared->timers->oneShot(playerWaitLimit, [done] { done->open(); });
  co_await *done;
}

bool AudioService::isRinging() const { return _shared->ringing; }

std::optional<std::chrono::milliseconds> AudioService::ringingLeft() const {
  if (!_shared->ringing || !_shared->stopTimer || !_shared->stopTimer->isActive()) return std::nullopt;
  return _shared->stopTimer->remaining();
}

std::shared_ptr<void> AudioService::watchRinging(std::function<void(bool)> listener) {
  return _shared->listeners.add(std::move(listener));
}

}  // namespace kestrow
