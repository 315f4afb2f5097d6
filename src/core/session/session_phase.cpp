/*
 * Turns phase types, phases and outcomes into text, and outcome words back into values. Both
 * outcome directions search the same table, so a word that toString writes for a listed outcome
 * reads back as that outcome.
 */
#include "core/session/session_phase.h"

#include <array>
#include <utility>

namespace kestrow {

namespace {

constexpr std::array<std::pair<PhaseOutcome, const char*>, 5> outcomeNames = {{
    {PhaseOutcome::completed, "completed"},
    {PhaseOutcome::stopped, "stopped"},
    {PhaseOutcome::replaced, "replaced"},
    {PhaseOutcome::restored, "restored"},
    {PhaseOutcome::skipped, "skipped"},
}};

}  // namespace

std::string toString(SessionPhaseType type) {
  switch (type) {
    case SessionPhaseType::focus:
      return "SessionPhaseType.focus";
    case SessionPhaseType::breakTime:
      return "SessionPhaseType.breakTime";
    case SessionPhaseType::completed:
      return "SessionPhaseType.completed";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer: 7 gives
  // "SessionPhaseType.<7>".
  return "SessionPhaseType.<" + std::to_string(static_cast<int>(type)) + ">";
}

std::string toString(const SessionPhase& phase) {
  return "SessionPhase(" + toString(phase.type) + ", " + std::to_string(phase.durationMinutes) +
         (phase.longBreak ? ", long)" : ")");
}

std::string toString(PhaseOutcome outcome) {
  for (const auto& [value, name] : outcomeNames) {
    if (value == outcome) return name;
  }
  return "<" + std::to_string(static_cast<int>(outcome)) + ">";
}

// Matches the whole word, case included. Other text gives nullopt, even the "<9>" that toString
// writes for a value outside the table.
std::optional<PhaseOutcome> phaseOutcomeFromString(const std::string& text) {
  for (const auto& [value, name] : outcomeNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

}  // namespace kestrow
