/*
 * Turns phases and their types into text, the phase form built on the type form: 25 minutes of
 * focus gives "SessionPhase(SessionPhaseType.focus, 25)".
 */
#include "features/timer/domain/entities/session_phase.h"

namespace kestrow {

std::string toString(SessionPhaseType type) {
  switch (type) {
    case SessionPhaseType::focus:
      return "SessionPhaseType.focus";
    case SessionPhaseType::breakTime:
      return "SessionPhaseType.breakTime";
    case SessionPhaseType::completed:
      return "SessionPhaseType.completed";
  }
  // Reached only by a number cast to the enum that matches no enumerator, so 7 gives
  // "SessionPhaseType.<7>".
  return "SessionPhaseType.<" + std::to_string(static_cast<int>(type)) + ">";
}

std::string toString(const SessionPhase& phase) {
  return "SessionPhase(" + toString(phase.type) + ", " + std::to_string(phase.durationMinutes) + ")";
}

}  // namespace kestrow
