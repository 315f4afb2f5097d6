#pragma once

#include <QDate>

#include <cstdint>
#include <optional>
#include <variant>

#include "features/history/domain/entities/history_problem.h"
#include "features/history/domain/usecases/get_history_overview_usecase.h"

namespace kestrow {

// Nothing read yet.
struct HistoryLoading {
  bool operator==(const HistoryLoading&) const = default;
};

// The overview of the local day `today`. `notice` is why new phases cannot be kept when the
// history can still be read (a read-only file, say), else nullopt; `waiting` how many phases that
// ended wait to be kept meanwhile.
struct HistoryLoaded {
  QDate today;
  HistoryOverview overview;
  std::optional<HistoryProblem> notice;
  std::int64_t waiting = 0;
  bool operator==(const HistoryLoaded&) const = default;
};

// The history cannot be read; the timer goes on without it, and `waiting` phases wait to be kept.
struct HistoryUnavailable {
  HistoryProblem problem;
  std::int64_t waiting = 0;
  bool operator==(const HistoryUnavailable&) const = default;
};

using HistoryState = std::variant<HistoryLoading, HistoryLoaded, HistoryUnavailable>;

}  // namespace kestrow
