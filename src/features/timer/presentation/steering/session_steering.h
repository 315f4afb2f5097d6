#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/services/notification_service.h"
#include "features/timer/presentation/bloc/timer_state.h"

namespace kestrow {

// What the person can do to a session beyond pausing and stopping it: every control that steers
// one (the window's, the status icon's menu, a notification's buttons) goes through this, so that
// each surface offers the same three and none needs to know how the timer carries them out. Each
// does nothing when the session is not in a state to take it (the surfaces offer it only where
// it applies; one pressed just as the session changed needs no word).
class SessionSteering {
 public:
  virtual ~SessionSteering() = default;

  // The current phase ends now, as skipped; the next one starts at once.
  virtual void skip() = 0;
  // The current phase runs `minutes` longer, and the later phases move back with it.
  virtual void extend(std::int64_t minutes) = 0;
  // A session waiting at the start of its next phase starts it.
  virtual void startNext() = 0;
  // A focus phase paused while the person was away runs its whole length again from now.
  virtual void restartPhase() = 0;
};

// "Focus paused while you were away, 12 min" (whole minutes, at least 1) once the person is back to
// a focus phase the timer paused for their absence; nothing otherwise.
std::optional<QString> awayNotice(const TimerState& state);

// Whether `state`'s session waits for the person to start its next phase (it stands paused at that
// phase's start until then).
bool waitsForPerson(const TimerState& state);

// The minutes the window's and the menu's extend controls add, and the notification's.
inline constexpr std::int64_t shortExtensionMinutes = 1;
inline constexpr std::int64_t longExtensionMinutes = 5;

// The words of the controls, for `phase` (the current one; for a waiting session, the one it waits
// to start).
QString skipLabel(SessionPhaseType phase);       // "Skip break", "Skip focus"
QString startNextLabel(SessionPhaseType phase);  // "Start break", "Start focus"
QString extendLabel(std::int64_t minutes);       // "+1 min", "+5 min"

// The buttons of the notification that announces `phase`: for a phase that has just started,
// "Skip break" or "Skip focus" and "+5 min"; for one the session waits to start, "Start break" or
// "Start focus". None without `steering`. The buttons hold the steering weakly: a press that comes
// after it is gone does nothing.
std::vector<NotificationService::Action> phaseNotificationActions(SessionPhaseType phase, bool waiting,
                                                                  const std::shared_ptr<SessionSteering>& steering);

}  // namespace kestrow
