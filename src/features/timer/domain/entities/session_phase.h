#pragma once

#include <cstdint>
#include <string>

namespace kestrow {

// What a phase is for. A plan only ever holds `focus` and `breakTime`; `completed` is what a timer
// state reports when it has no current phase.
enum class SessionPhaseType { focus, breakTime, completed };

// "SessionPhaseType.focus" and so on.
std::string toString(SessionPhaseType type);

// One phase of a session, in whole minutes.
struct SessionPhase {
  SessionPhaseType type = SessionPhaseType::focus;
  std::int64_t durationMinutes = 0;

  bool operator==(const SessionPhase&) const = default;
};

std::string toString(const SessionPhase& phase);

}  // namespace kestrow
