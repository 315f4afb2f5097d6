#include "features/timer/presentation/session/bell_preparer.h"

#include <utility>
#include <variant>

namespace kestrow {

BellPreparer::BellPreparer(const std::shared_ptr<TimerBloc>& timer, std::shared_ptr<AudioService> audio,
                           platform::Timers& timers, QObject* parent)
    : QObject(parent), _audio(std::move(audio)) {
  // The session's settings come with the session: one without sound never rings.
  std::weak_ptr<TimerBloc> weakTimer = timer;
  const auto rings = [weakTimer] {
    const auto alive = weakTimer.lock();
    return alive && alive->settings().soundEnabled();
  };
  if (timer->state().status == TimerStatus::running && rings()) {
    _takenUp = timers.oneShot(takenUpDelay, [this] { _audio->prepareTransitionSound(); });
  }
  _subscription = timer->subscribeRecords([this, rings](const SessionRecord& record) {
    // Each start and resume prepares again: the sound server may have gone and come back since.
    const auto* restored = std::get_if<SessionRestored>(&record);
    const bool started = std::holds_alternative<SessionStarted>(record) ||
                         std::holds_alternative<SessionResumed>(record) || (restored && restored->endsAt);
    if (started && rings()) _audio->prepareTransitionSound();
  });
}

}  // namespace kestrow
