/*
 * Checks the two calculations behind a countdown: the whole seconds left until an end instant, and
 * the end instant that lies a number of seconds after a start. Both work on microsecond counts, so
 * the cases lean on truncation, on spans wider than a signed 64-bit number and on results outside
 * the calendar.
 */
#include "features/timer/domain/usecases/manage_timer_usecase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/error/exceptions.h"

namespace kestrow {
namespace {

using platform::DateTime;
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t start = 1'772'442'000'123'456;

TEST(ManageTimerUseCase, RemainingSecondsTruncateAndNeverGoNegative) {
  struct Case {
    std::int64_t nowUs, endUs, seconds;
  };
  // 24.9 s left counts as 24, and an end already past counts as 0. The widest span is 2^64 - 1
  // microseconds: half of it is about 9,223,372,036,854.78 s, so doubling the truncated half loses
  // a second, which the + 1 gives back.
  const Case cases[] = {
      {start, start + 24'900'000, 24},
      {start, start + 400'000, 0},
      {start, start - 3'000'000, 0},
      {start, start + 60'000'000, 60},
      {start, start + 1'499'999'999, 1'499},
      {start, start, 0},
      // Instants far apart, as a hand-set clock could make them: exact, no overflow.
      {int64Min, int64Max, int64Max / 1'000'000 * 2 + 1},
      {int64Max, int64Min, 0},
      {-DateTime::maxMicroseconds, DateTime::maxMicroseconds, 17'280'000'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nowUs) + " -> " + std::to_string(c.endUs));
    EXPECT_EQ(ManageTimerUseCase().calculateRemainingSeconds(DateTime{c.nowUs}, DateTime{c.endUs}), c.seconds);
  }
}

TEST(ManageTimerUseCase, EndTimesAreStartPlusSeconds) {
  const DateTime begin{start, false};
  EXPECT_EQ(ManageTimerUseCase().buildTargetEndTime(0, begin), begin);
  EXPECT_EQ(ManageTimerUseCase().buildTargetEndTime(1'500, begin), (DateTime{start + 25 * 60 * 1'000'000LL, false}));
  EXPECT_EQ(ManageTimerUseCase().buildTargetEndTime(-3, begin), (DateTime{start - 3'000'000, false}));
  // The result is a local date-time even from a UTC start.
  EXPECT_FALSE(ManageTimerUseCase().buildTargetEndTime(1, DateTime{start, true}).isUtc);
}

TEST(ManageTimerUseCase, UnrepresentableEndTimesThrowClearErrors) {
  const DateTime begin{start, false};
  EXPECT_THROW(ManageTimerUseCase().buildTargetEndTime(int64Max, begin), IntegerOverflowError);
  EXPECT_THROW(ManageTimerUseCase().buildTargetEndTime(int64Min, begin), IntegerOverflowError);
  // These seconds still fit 64 bits as microseconds, so the error is about the calendar's range
  // and not about the multiplication overflowing.
  EXPECT_THROW(ManageTimerUseCase().buildTargetEndTime(int64Max / 60 * 60 / 1'000'000, begin),
               platform::DateTimeRangeError);
  EXPECT_THROW(ManageTimerUseCase().buildTargetEndTime(1, DateTime{DateTime::maxMicroseconds, false}),
               platform::DateTimeRangeError);
}

}  // namespace
}  // namespace kestrow
