#pragma once

#include <variant>

namespace kestrow {

// Read the overview of today, by the clock and zone of this moment.
struct HistoryRequested {
  bool operator==(const HistoryRequested&) const = default;
};

// Delete every phase kept, then read the overview again.
struct HistoryCleared {
  bool operator==(const HistoryCleared&) const = default;
};

using HistoryEvent = std::variant<HistoryRequested, HistoryCleared>;

}  // namespace kestrow
