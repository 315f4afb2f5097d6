#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/presence/desk_signals.h"
#include "features/settings/domain/entities/preferences_in_force.h"
#include "features/timer/presentation/bloc/timer_event.h"
#include "platform/notifications/notification_hold.h"
#include "platform/presence/idle_watch.h"
#include "platform/presence/session_lock_watch.h"
#include "platform/presence/sleep_watch.h"
#include "platform/state/announcer.h"
#include "platform/state/subscription.h"
#include "platform/time/clock.h"

namespace kestrow {

class TimerBloc;

// Turns the desktop's signals about the person at the desk into the timer's TimerPersonAway and
// TimerPersonBack, for as long as "Pause focus when I'm away" is on:
// - no input for the preference's minutes: away since the last input (now less the idle time the
//   watch reports), so the minutes of waiting for the threshold are not counted either;
// - the screen locking, or the machine going to sleep: away at once, as of now;
// - back once the person is back from every one of them: input again, unlocked, awake.
// The person is away once, whatever adds to it: a lock after the idle minutes leaves the timer's
// pause where it began. A change of the preference takes effect at once: turning it off while the
// person is away tells the timer they are back; new minutes watch the idle time anew. With it off
// the idle watch is stopped and nothing of the lock or the sleep is heard.
//
// Beside that it tells the screens which of the desk's signals work here, and whether
// notifications can be held back during focus.
class DeskFollower final : public DeskSignalsInForce {
 public:
  // The desktop's watches; any may be missing (nothing of it works here).
  struct Watches {
    std::shared_ptr<platform::IdleWatch> idle;
    // Where the idle signals come from, for the person (e.g. "XSync").
    std::string idleFrom;
    std::shared_ptr<platform::SessionLockWatch> lock;
    std::shared_ptr<platform::SleepWatch> sleep;
    std::shared_ptr<platform::NotificationHold> hold;
  };

  // What the follower tells the timer.
  struct TimerLink {
    std::function<void(TimerEvent)> send;
    std::function<void(bool on)> pausesWhenAway;
  };
  // The link to `timer`, held weakly: the follower never keeps the timer alive.
  static TimerLink linkTo(const std::shared_ptr<TimerBloc>& timer);

  DeskFollower(std::shared_ptr<PreferencesInForce> preferences, Watches watches,
               std::shared_ptr<const platform::Clock> clock, TimerLink timer);
  ~DeskFollower() override;
  DeskFollower(const DeskFollower&) = delete;
  DeskFollower& operator=(const DeskFollower&) = delete;

  DeskSignals deskSignals() const override;
  [[nodiscard]] platform::Subscription watchDeskSignals(std::function<void()> changed) override;

 private:
  void _follow(const AwayPreference& away);
  void _startWatching(const AwayPreference& away);
  void _stopWatching();
  void _leftAt(AwayReason reason, std::chrono::milliseconds idleFor);
  void _backFromSome();

  std::shared_ptr<PreferencesInForce> _preferences;
  Watches _watches;
  std::shared_ptr<const platform::Clock> _clock;
  TimerLink _timer;

  // The preference as last followed: watching while `pauseFocus` is on.
  AwayPreference _following{};
  bool _watching = false;
  // Why the person is away now; the timer is told once away, and once back from all of them.
  bool _idle = false;
  bool _locked = false;
  bool _asleep = false;
  bool _toldAway = false;

  std::shared_ptr<void> _lockHeard;
  std::shared_ptr<void> _sleepHeard;
  std::shared_ptr<void> _lockKnown;
  std::shared_ptr<void> _sleepKnown;
  std::shared_ptr<void> _holdKnown;
  platform::Subscription _preferencesHeard;
  platform::Announcer<DeskSignals> _signalsChanged;
};

}  // namespace kestrow
