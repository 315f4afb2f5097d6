#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrow {

// The words a session is told in, shared by the timer that runs sessions and the history that keeps
// their phases, so that neither has to include the other.

// What a phase is for. A plan only ever holds `focus` and `breakTime`; `completed` is what a timer
// state reports when it has no current phase.
enum class SessionPhaseType { focus, breakTime, completed };

// "SessionPhaseType.focus" and so on.
std::string toString(SessionPhaseType type);

// One phase of a session, in whole minutes. A break may be a long one (the person's preferences
// make every N-th break of a plan long); it is a break for everything else.
struct SessionPhase {
  SessionPhaseType type = SessionPhaseType::focus;
  std::int64_t durationMinutes = 0;
  bool longBreak = false;

  bool operator==(const SessionPhase&) const = default;
};

std::string toString(const SessionPhase& phase);

// The phases of one session, shared and never changed after planning: every timer state of a
// session holds the same list, so copying a state never copies the plan.
class PhaseList {
 public:
  PhaseList() : _phases(noPhases()) {}
  // Implicit, so a plan can be written as a braced list of phases.
  PhaseList(std::vector<SessionPhase> phases)  // NOLINT(google-explicit-constructor)
      : _phases(std::make_shared<const std::vector<SessionPhase>>(std::move(phases))) {}
  PhaseList(std::initializer_list<SessionPhase> phases) : PhaseList(std::vector<SessionPhase>(phases)) {}

  std::int64_t size() const { return static_cast<std::int64_t>(_phases->size()); }
  bool empty() const { return _phases->empty(); }
  const SessionPhase& operator[](std::int64_t index) const {
    return (*_phases)[static_cast<std::size_t>(index)];
  }
  auto begin() const { return _phases->begin(); }
  auto end() const { return _phases->end(); }
  const std::vector<SessionPhase>& items() const { return *_phases; }

  // Element by element; two handles on the same list are equal without looking inside.
  bool operator==(const PhaseList& other) const {
    return _phases == other._phases || *_phases == *other._phases;
  }

 private:
  static const std::shared_ptr<const std::vector<SessionPhase>>& noPhases() {
    static const auto none = std::make_shared<const std::vector<SessionPhase>>();
    return none;
  }

  std::shared_ptr<const std::vector<SessionPhase>> _phases;
};

// How a phase ended: it ran out, or was cut short by a stop, by a new start, by restoring the
// session after Kestrow restarted, or by the person skipping the rest of it.
enum class PhaseOutcome { completed, stopped, replaced, restored, skipped };

// "completed", "stopped", "replaced", "restored", "skipped"; the form kept in the history file.
std::string toString(PhaseOutcome outcome);
std::optional<PhaseOutcome> phaseOutcomeFromString(const std::string& text);

}  // namespace kestrow
