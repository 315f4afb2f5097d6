#include "features/history/domain/usecases/get_history_overview_usecase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "features/history/domain/usecases/local_calendar.h"
#include "features/history/seeded_history.h"
#include "support/listed_history.h"

namespace kestrow {
namespace {

using testing::ListedHistory;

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
  EXPECT_EQ(overview.value().today, (FocusFigures{std::numeric_limits<std::int64_t>::max(), 2,
                                                  std::numeric_limits<std::int64_t>::max() / 60}));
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
