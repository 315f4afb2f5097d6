/*
 * Turns a timer state or a phase into the words and buttons by which the person steers the
 * session. The label functions share wordOf(), and phaseNotificationActions() joins their labels
 * with callbacks into SessionSteering. Nothing here changes the session until such a callback
 * runs.
 */
#include "features/timer/presentation/steering/session_steering.h"

#include <algorithm>

#include "core/utils/int64_math.h"

namespace kestrow {
namespace {

// Notification action keys: each names what it does, whichever phase it is offered for.
constexpr const char* skipActionIdentifier = "skip_phase_action";
constexpr const char* extendActionIdentifier = "extend_phase_action";
constexpr const char* startNextActionIdentifier = "start_next_phase_action";

// Anything but a break reads "focus", a completed phase included, so callers have to rule that one
// out first.
QString wordOf(SessionPhaseType phase) {
  return phase == SessionPhaseType::breakTime ? QStringLiteral("break") : QStringLiteral("focus");
}

}  // namespace

bool waitsForPerson(const TimerState& state) { return state.waiting; }

std::optional<QString> awayNotice(const TimerState& state) {
  // While the person is still away there is no backAt, and so no notice.
  if (state.status != TimerStatus::paused || !state.awayPause || !state.awayPause->backAt) return std::nullopt;
  // Whole minutes away; a wall clock set back meanwhile gives no negative absence.
  const std::int64_t micros = int64::wrappingSub(state.awayPause->backAt->microsecondsSinceEpoch,
                                                  state.awayPause->since.microsecondsSinceEpoch);
  // 12 minutes 40 seconds gives 12; 20 seconds, or a negative difference, gives 1.
  const std::int64_t minutes = std::max<std::int64_t>(1, micros / 60'000'000);
  return QStringLiteral("Focus paused while you were away, %1 min").arg(minutes);
}

QString skipLabel(SessionPhaseType phase) { return QStringLiteral("Skip ") + wordOf(phase); }

QString startNextLabel(SessionPhaseType phase) { return QStringLiteral("Start ") + wordOf(phase); }

QString extendLabel(std::int64_t minutes) { return QStringLiteral("+%1 min").arg(minutes); }

std::vector<NotificationService::Action> phaseNotificationActions(SessionPhaseType phase, bool waiting,
                                                                  const std::shared_ptr<SessionSteering>& steering) {
  if (!steering || phase == SessionPhaseType::completed) return {};
  const std::weak_ptr<SessionSteering> held = steering;
  // The callbacks may outlive the steering, so they hold it weakly and lock it only when pressed.
  const auto steer = [held](auto action) {
    return [held, action] {
      if (const auto steering = held.lock()) action(*steering);
    };
  };
  // A waiting phase has not begun, so there is nothing to skip or extend yet.
  if (waiting) {
    return {{startNextActionIdentifier, startNextLabel(phase).toStdString(),
             steer([](SessionSteering& s) { s.startNext(); })}};
  }
  return {{skipActionIdentifier, skipLabel(phase).toStdString(), steer([](SessionSteering& s) { s.skip(); })},
          {extendActionIdentifier, extendLabel(longExtensionMinutes).toStdString(),
           steer([](SessionSteering& s) { s.extend(longExtensionMinutes); })}};
}

}  // namespace kestrow
