#include "features/timer/domain/usecases/calculate_chunks_usecase.h"

#include <string>
#include <vector>

#include "core/error/exceptions.h"
#include "core/utils/int64_math.h"

namespace kestrow {

FocusSession CalculateChunksUseCase::call(std::int64_t totalTargetMinutes, const AppSettings& settings,
                                          const LongBreaks& /*longBreaks*/) const {
  const std::int64_t target = totalTargetMinutes;
  if (target <= 0) {
    throw ArgumentError(target, "totalTargetMinutes",
                        "Total target minutes must be greater than zero.");
  }
  const std::int64_t focus = settings.focusDurationMinutes();
  const std::int64_t pause = settings.breakDurationMinutes();

  std::vector<SessionPhase> phases;
  if (pause == 0) {
    // Breaks switched off: the whole target is one focus phase, however long.
    phases.push_back({SessionPhaseType::focus, target});
  } else {
    // Stored settings can hold any values, so the cycle length wraps like any 64-bit sum and a
    // zero cycle is refused rather than divided by.
    const std::int64_t cycle = int64::wrappingAdd(focus, pause);
    const std::int64_t fullCycles = int64::wrappingDiv(target, cycle);
    // The target is positive, so the remainder has the sign of the target whatever the sign of
    // the cycle: it is the remainder modulo the cycle's magnitude.
    const std::int64_t leftover = int64::wrappingRem(target, cycle);

    const std::int64_t cyclePhases = fullCycles > 0 ? fullCycles : 0;
    if (cyclePhases > (maxPhases - 1) / 2) {
      throw SessionTooLongError("A session of " + std::to_string(cyclePhases) +
                                " focus and break cycles has too many phases to plan.");
    }
    phases.reserve(static_cast<std::size_t>(cyclePhases * 2 + 1));
    for (std::int64_t i = 0; i < cyclePhases; ++i) {
      phases.push_back({SessionPhaseType::focus, focus});
      phases.push_back({SessionPhaseType::breakTime, pause});
    }
    if (leftover > 0) phases.push_back({SessionPhaseType::focus, leftover});
  }
  if (phases.empty()) phases.push_back({SessionPhaseType::focus, target});
  return FocusSession{PhaseList(std::move(phases)), target};
}

AppSettings withSkippedBreaks(const AppSettings& settings, bool skipBreaks) {
  return skipBreaks ? settings.copyWith({.breakDurationMinutes = 0}) : settings;
}

}  // namespace kestrow
