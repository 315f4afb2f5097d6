#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "features/timer/domain/entities/session_phase.h"

namespace kestrow {

// The plan of one session: its phases in running order (never empty) and the target as given.
struct FocusSession {
  PhaseList phases;
  std::int64_t totalTargetMinutes = 0;
};

}  // namespace kestrow
