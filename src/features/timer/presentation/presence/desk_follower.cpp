#include "features/timer/presentation/presence/desk_follower.h"

#include <algorithm>
#include <utility>

#include "features/timer/presentation/bloc/timer_bloc.h"

namespace kestrow {

DeskFollower::TimerLink DeskFollower::linkTo(const std::shared_ptr<TimerBloc>& timer) {
  const std::weak_ptr<TimerBloc> weak = timer;
  return {
      .send = [weak](TimerEvent event) {
        if (const auto held = weak.lock()) held->add(std::move(event));
      },
      .pausesWhenAway = [weak](bool on) {
        if (const auto held = weak.lock()) held->setPausesWhenAway(on);
      },
  };
}

DeskFollower::DeskFollower(std::shared_ptr<PreferencesInForce> preferences, Watches watches,
                           std::shared_ptr<const platform::Clock> clock, TimerLink timer)
    : _preferences(std::move(preferences)),
      _watches(std::move(watches)),
      _clock(std::move(clock)),
      _timer(std::move(timer)) {
  // What is found out later (the buses answer in their own time) is told to the screens then.
  const auto known = [this](bool) { _signalsChanged.announce(deskSignals()); };
  if (_watches.lock) _lockKnown = _watches.lock->onAvailabilityKnown(known);
  if (_watches.sleep) _sleepKnown = _watches.sleep->onAvailabilityKnown(known);
  if (_watches.hold) _holdKnown = _watches.hold->onAvailabilityKnown(known);

  _preferencesHeard = _preferences->watchPreferences([this] { _follow(_preferences->preferencesInForce().away); });
  _follow(_preferences->preferencesInForce().away);
}

DeskFollower::~DeskFollower() {
  // The idle watch may outlive the follower; it must not call back into it.
  if (_watching && _watches.idle) _watches.idle->stop();
}

DeskSignals DeskFollower::deskSignals() const {
  DeskSignals signals;
  signals.idle = _watches.idle && _watches.idle->available();
  if (*signals.idle) signals.idleFrom = _watches.idleFrom;
  signals.lock = _watches.lock ? _watches.lock->available() : std::optional<bool>(false);
  signals.sleep = _watches.sleep ? _watches.sleep->available() : std::optional<bool>(false);
  signals.doNotDisturb = _watches.hold ? _watches.hold->available() : std::optional<bool>(false);
  if (signals.doNotDisturb.value_or(false)) signals.doNotDisturbFrom = _watches.hold->how();
  return signals;
}

platform::Subscription DeskFollower::watchDeskSignals(std::function<void()> changed) {
  return _signalsChanged.subscribe([changed = std::move(changed)](const DeskSignals&) { changed(); });
}

void DeskFollower::_follow(const AwayPreference& away) {
  if (_watching && away == _following) return;
  const bool wasOn = _watching;
  _following = away;
  if (!away.pauseFocus) {
    if (!wasOn) return;
    _stopWatching();
    // Nothing is watched any more, so nothing could tell the timer the person is back later.
    if (std::exchange(_toldAway, false)) _timer.send(TimerPersonBack{});
    _timer.pausesWhenAway(false);
    return;
  }
  if (!wasOn) _timer.pausesWhenAway(true);
  _startWatching(away);
}

void DeskFollower::_startWatching(const AwayPreference& away) {
  _watching = true;
  if (_watches.lock && !_lockHeard) {
    _lockHeard = _watches.lock->onLockedChanged([this](bool locked) {
      _locked = locked;
      if (locked) {
        _leftAt(AwayReason::locked, {});
      } else {
        _backFromSome();
      }
    });
    // A screen locked already when the preference is turned on (read at start-up, say) counts.
    if (_watches.lock->locked() && !_locked) {
      _locked = true;
      _leftAt(AwayReason::locked, {});
    }
  }
  if (_watches.sleep && !_sleepHeard) {
    _sleepHeard = _watches.sleep->onSleeping([this](bool goingToSleep) {
      _asleep = goingToSleep;
      if (goingToSleep) {
        _leftAt(AwayReason::asleep, {});
      } else {
        _backFromSome();
      }
    });
  }
  if (_watches.idle) {
    // New minutes start the idle watch anew, from "at the desk": the person who changed them was.
    const bool wasIdle = std::exchange(_idle, false);
    _watches.idle->watch(
        std::chrono::minutes(std::clamp(away.minutes, AwayPreference::fewestMinutes, AwayPreference::mostMinutes)),
        [this](std::chrono::milliseconds idleFor) {
          _idle = true;
          _leftAt(AwayReason::idle, idleFor);
        },
        [this] {
          _idle = false;
          _backFromSome();
        });
    if (wasIdle && !_idle) _backFromSome();
  }
}

void DeskFollower::_stopWatching() {
  _watching = false;
  if (_watches.idle) _watches.idle->stop();
  _lockHeard.reset();
  _sleepHeard.reset();
  _idle = _locked = _asleep = false;
}

void DeskFollower::_leftAt(AwayReason reason, std::chrono::milliseconds idleFor) {
  if (std::exchange(_toldAway, true)) return;
  const auto now = _clock->now();
  const auto monotonic = _clock->monotonic();
  // The person cannot have left before the monotonic clock began, which bounds what an idle
  // counter may claim and keeps the arithmetic in range.
  const auto idle = idleFor.count() <= 0 ? std::chrono::microseconds(0)
                    : idleFor.count() >= monotonic.count() / 1000
                        ? std::max(monotonic, std::chrono::microseconds(0))
                        : std::chrono::microseconds(idleFor);
  platform::DateTime since = now;
  try {
    since = now.add(-idle);
  } catch (const platform::DateTimeRangeError&) {
    // A wall clock at the very edge of the calendar: the person left now as far as it can tell.
  }
  _timer.send(TimerPersonAway{.reason = reason, .since = since, .sinceMonotonic = monotonic - idle});
}

void DeskFollower::_backFromSome() {
  if (_idle || _locked || _asleep) return;
  if (std::exchange(_toldAway, false)) _timer.send(TimerPersonBack{});
}

}  // namespace kestrow
