#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "features/history/domain/repositories/history_repository.h"
#include "platform/time/date_time.h"

namespace kestrow {

// Read the overview of today, by the clock and zone of this moment.
struct HistoryRequested {
  bool operator==(const HistoryRequested&) const = default;
};

// Delete every phase kept, then read the overview again.
struct HistoryCleared {
  bool operator==(const HistoryCleared&) const = default;
};

// Leave the selected phases out of the totals (leftOut), or count them again; then read the
// overview again.
struct HistoryLeftOut {
  PhaseSelection phases;
  bool leftOut = true;
  bool operator==(const HistoryLeftOut&) const = default;
};

// Make the focus phase of `sessionId` started at `start` count `secondsThatCount`; then read the
// overview again.
struct HistoryFocusTrimmed {
  std::string sessionId;
  platform::DateTime start;
  std::int64_t secondsThatCount = 0;
  bool operator==(const HistoryFocusTrimmed&) const = default;
};

using HistoryEvent = std::variant<HistoryRequested, HistoryCleared, HistoryLeftOut, HistoryFocusTrimmed>;

}  // namespace kestrow
