/*
 * Checks the DateTime value: equality covers both the instant and the UTC flag, sums must stay
 * between -maxUs and maxUs, and text keeps the microseconds. Additions run from one table, whose
 * `fits` column decides whether the sum is compared or DateTimeRangeError is expected.
 */
#include "platform/time/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace kestrow::platform {
namespace {

using std::chrono::microseconds;
constexpr std::int64_t maxUs = DateTime::maxMicroseconds;
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

TEST(DateTime, EqualityComparesInstantAndFlag) {
  EXPECT_EQ((DateTime{1'000, false}), (DateTime{1'000, false}));
  EXPECT_NE((DateTime{1'000, false}), (DateTime{1'001, false}));
  EXPECT_NE((DateTime{1'000, false}), (DateTime{1'000, true}));
}

TEST(DateTime, AddStaysInRangeOrThrows) {
  struct Case {
    std::int64_t start;
    std::int64_t delta;
    bool fits;
  };
  const Case cases[] = {
      {0, 1'500'000'000, true},
      {1'000, -1'000, true},
      {maxUs - 1, 1, true},
      {maxUs, 1, false},
      {-maxUs, -1, false},
      {maxUs, -maxUs, true},
      {-maxUs, maxUs, true},
      {0, int64Max, false},   // beyond the range
      {0, int64Min, false},
      {1, int64Max, false},   // the sum itself overflows
      {-1, int64Min, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    const DateTime start{c.start, true};
    if (c.fits) {
      const auto sum = start.add(microseconds(c.delta));
      // The plain sum is computed only for rows that fit, so a row like {1, int64Max} never
      // overflows in the test itself.
      EXPECT_EQ(sum.microsecondsSinceEpoch, c.start + c.delta);
      EXPECT_TRUE(sum.isUtc);
    } else {
      EXPECT_THROW(start.add(microseconds(c.delta)), DateTimeRangeError);
    }
  }
  // The factory keeps the same limits as `add`: one past the top throws, while -maxUs is still a
  // valid value.
  EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(maxUs + 1), DateTimeRangeError);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-maxUs, true), (DateTime{-maxUs, true}));
}

TEST(DateTime, TextKeepsMicrosecondsOnBothSidesOfTheEpoch) {
  EXPECT_EQ((DateTime{1'500'000, true}).toString(), "1970-01-01 00:00:01.500000Z");
  // One microsecond before the epoch belongs to the second before it: -1 is second -1 plus 999999
  // microseconds, not a negative fraction.
  EXPECT_EQ((DateTime{-1, true}).toString(), "1969-12-31 23:59:59.999999Z");
  EXPECT_FALSE((DateTime{maxUs, false}).toString().empty());
}

}  // namespace
}  // namespace kestrow::platform
