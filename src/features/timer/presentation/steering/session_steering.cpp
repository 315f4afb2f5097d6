#include "features/timer/presentation/steering/session_steering.h"

namespace kestrow {
namespace {

// Notification action keys: each names what it does, whichever phase it is offered for.
constexpr const char* skipActionIdentifier = "skip_phase_action";
constexpr const char* extendActionIdentifier = "extend_phase_action";
constexpr const char* startNextActionIdentifier = "start_next_phase_action";

QString wordOf(SessionPhaseType phase) {
  return phase == SessionPhaseType::breakTime ? QStringLiteral("break") : QStringLiteral("focus");
}

}  // namespace

bool waitsForPerson(const TimerState& state) { return state.waiting; }

QString skipLabel(SessionPhaseType phase) { return QStringLiteral("Skip ") + wordOf(phase); }

QString startNextLabel(SessionPhaseType phase) { return QStringLiteral("Start ") + wordOf(phase); }

QString extendLabel(std::int64_t minutes) { return QStringLiteral("+%1 min").arg(minutes); }

std::vector<NotificationService::Action> phaseNotificationActions(SessionPhaseType phase, bool waiting,
                                                                  const std::shared_ptr<SessionSteering>& steering) {
  if (!steering || phase == SessionPhaseType::completed) return {};
  const std::weak_ptr<SessionSteering> held = steering;
  const auto steer = [held](auto action) {
    return [held, action] {
      if (const auto steering = held.lock()) action(*steering);
    };
  };
  if (waiting) {
    return {{startNextActionIdentifier, startNextLabel(phase).toStdString(),
             steer([](SessionSteering& s) { s.startNext(); })}};
  }
  return {{skipActionIdentifier, skipLabel(phase).toStdString(), steer([](SessionSteering& s) { s.skip(); })},
          {extendActionIdentifier, extendLabel(longExtensionMinutes).toStdString(),
           steer([](SessionSteering& s) { s.extend(longExtensionMinutes); })}};
}

}  // namespace kestrow
