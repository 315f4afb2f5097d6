#include "app/bell_preparer.h"

#include <utility>

namespace kestrow {

BellPreparer::BellPreparer(const std::shared_ptr<TimerBloc>& timer, std::shared_ptr<AudioService> audio,
                           platform::Timers& timers, QObject* parent)
    : QObject(parent), _audio(std::move(audio)), _last(timer->state().status) {
  // The session's settings come with the session: one without sound never rings.
  std::weak_ptr<TimerBloc> weakTimer = timer;
  const auto rings = [weakTimer] {
    const auto alive = weakTimer.lock();
    return alive && alive->settings().soundEnabled();
  };
  if (_last == TimerStatus::running && rings()) {
    _takenUp = timers.oneShot(takenUpDelay, [this] { _audio->prepareTransitionSound(); });
  }
  _subscription = timer->subscribe([this, rings](const TimerState& state) {
    // Each start and resume prepares again: the sound server may have gone and come back since.
    const bool started = state.status == TimerStatus::running && _last != TimerStatus::running;
    _last = state.status;
    if (started && rings()) _audio->prepareTransitionSound();
  });
}

}  // namespace kestrow
