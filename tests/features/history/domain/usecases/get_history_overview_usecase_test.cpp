#include "features/history/domain/usecases/get_history_overview_usecase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "features/history/domain/usecases/local_calendar.h"
#include "features/history/seeded_history.h"

namespace kestrow {
namespace {

// The repository's contract, answered by scanning a list: what the overview reads when every
// query does what it says.
class ListedHistory final : public HistoryRepository {
 public:
  std::vector<PhaseRecord> phases;
  std::optional<HistoryProblem> failure;  // every call fails with it when set

  std::optional<HistoryProblem> status() const noexcept override { return failure; }
  std::optional<HistoryProblem> record(const PhaseRecord& phase) noexcept override {
    if (failure) return failure;
    phases.push_back(phase);
    return std::nullopt;
  }
  HistoryResult<std::vector<PhaseRecord>> phasesOnDays(QDate first, QDate last) noexcept override {
    if (failure) return *failure;
    std::vector<PhaseRecord> found;
    for (const auto& phase : phases) {
      const QDate day = local_calendar::dayOf(phase);
      if (day >= first && day <= last) found.push_back(phase);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return a.start.microsecondsSinceEpoch < b.start.microsecondsSinceEpoch;
    });
    return found;
  }
  HistoryResult<std::int64_t> completedFocusDaysEndingOn(QDate last) noexcept override {
    if (failure) return *failure;
    std::int64_t days = 0;
    while (std::any_of(phases.begin(), phases.end(), [&](const PhaseRecord& phase) {
      return countsTowardStreak(phase) && local_calendar::dayOf(phase) == last.addDays(-days);
    })) {
      ++days;
    }
    return days;
  }
  HistoryResult<std::vector<PhaseRecord>> phasesSince(std::optional<QDate>) noexcept override {
    return phases;
  }
  std::optional<HistoryProblem> clear() noexcept override {
    phases.clear();
    return std::nullopt;
  }
};

TEST(GetHistoryOverviewUseCase, ShowsTheSeededHistoryDayByDay) {
  ListedHistory history;
  for (const auto& [name, phase] : testing::seededPhases()) history.phases.push_back(phase);
  testing::expectSeededOverviews(history);
}

TEST(GetHistoryOverviewUseCase, SumsStopAtTheLargestValueInsteadOfWrapping) {
  ListedHistory history;
  auto huge = testing::phaseAt("2026-03-31T08:00", testing::focus, std::numeric_limits<std::int64_t>::max(),
                               PhaseOutcome::completed);
  huge.end = huge.start;
  history.phases = {huge, huge};
  const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
  ASSERT_TRUE(overview.ok());
  EXPECT_EQ(overview.value().today, (FocusFigures{std::numeric_limits<std::int64_t>::max(), 2}));
  EXPECT_EQ(overview.value().lastDays.back().minutes, std::numeric_limits<std::int64_t>::max() / 60);
}

TEST(GetHistoryOverviewUseCase, PassesOnTheStoresProblem) {
  ListedHistory history;
  history.failure = HistoryProblem{HistoryProblem::Kind::corrupt, "damaged"};
  const auto overview = GetHistoryOverviewUseCase(history)(QDate(2026, 3, 31));
  ASSERT_FALSE(overview.ok());
  EXPECT_EQ(overview.problem(), *history.failure);
  EXPECT_FALSE(GetHistoryOverviewUseCase(history)(QDate()).ok());
}

}  // namespace
}  // namespace kestrow
