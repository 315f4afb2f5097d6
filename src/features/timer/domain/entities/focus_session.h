#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "features/timer/domain/entities/session_phase.h"

namespace kestrow {

// The phases of one session, shared and never changed after planning: every timer state of a
// session holds the same list, so copying a state never copies the plan.
class PhaseList {
 public:
  PhaseList() : _phases(noPhases()) {}
  // Implicit, so a plan can be written as a braced list of phases.
  PhaseList(std::vector<SessionPhase> phases)  // NOLINT(google-explicit-constructor)
      : _phases(std::make_shared<const std::vector<SessionPhase>>(std::move(phases))) {}
  PhaseList(std::initializer_list<SessionPhase> phases)
      : PhaseList(std::vector<SessionPhase>(phases)) {}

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

// The plan of one session: its phases in running order (never empty) and the target as given.
struct FocusSession {
  PhaseList phases;
  std::int64_t totalTargetMinutes = 0;
};

}  // namespace kestrow
