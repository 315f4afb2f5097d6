#include "core/utils/time_formatter.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrow {
namespace {

TEST(FormatSecondsDynamic, ClockBelowTenMinutesWholeMinutesRoundedUpAbove) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00"},   {59, "00:59"},  {60, "01:00"},   {599, "09:59"}, {600, "10"},
      {601, "11"},    {1'440, "24"},  {1'441, "25"},   {-1, "00:00"},  {std::numeric_limits<std::int64_t>::min(), "00:00"},
      {std::numeric_limits<std::int64_t>::max(), "153722867280912931"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(formatSecondsDynamic(c.seconds), c.text);
  }
}

// The instant on the clock of its offset, with the offset always written out.
TEST(FormatIsoWithOffset, WritesTheInstantOnTheClockOfItsOffset) {
  constexpr std::int64_t second = 1'000'000;
  constexpr std::int64_t december14 = 1'797'235'200 * second;  // 2026-12-14 08:00 UTC
  struct Case {
    std::int64_t microseconds;
    std::int32_t offset;
    const char* text;
  };
  const Case cases[] = {
      // Offsets either side, none, and of half and three quarters of an hour.
      {december14, 3'600, "2026-12-14T09:00:00+01:00"},
      {december14, -18'000, "2026-12-14T03:00:00-05:00"},
      {december14, 0, "2026-12-14T08:00:00+00:00"},
      {december14, 19'800, "2026-12-14T13:30:00+05:30"},
      {december14, -9'000, "2026-12-14T05:30:00-02:30"},
      {december14, 20'700, "2026-12-14T13:45:00+05:45"},
      // Before the epoch: the second an instant lies in starts before it.
      {-1, 0, "1969-12-31T23:59:59+00:00"},
      {-14'182'940 * second, -14'400, "1969-07-20T16:17:40-04:00"},
      // Leap days: every fourth year, but not 1900.
      {951'778'800 * second, 3'600, "2000-02-29T00:00:00+01:00"},
      {-2'203'893'000 * second, 3'600, "1900-03-01T00:30:00+01:00"},
      // An offset with seconds (Amsterdam's mean time) keeps them on the clock only, and one of
      // under a minute is written as none, never as "-00:00".
      {-2'208'988'800 * second, 1'172, "1900-01-01T00:19:32+00:19"},
      {0, -30, "1969-12-31T23:59:30+00:00"},
      // Years of more than four digits, and before year 1, counted as QDate counts them.
      {253'402'300'799 * second, 3'600, "10000-01-01T00:59:59+01:00"},
      {-62'135'596'800 * second, -3'600, "-0001-12-31T23:00:00-01:00"},
      // The ends of a DateTime's range, with the largest offsets a record carries.
      {platform::DateTime::maxMicroseconds, 64'800, "275760-09-13T18:00:00+18:00"},
      {-platform::DateTime::maxMicroseconds, -64'800, "-271822-04-19T06:00:00-18:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.microseconds << " us at " << c.offset << " s");
    EXPECT_EQ(formatIsoWithOffset(platform::DateTime{c.microseconds, false}, c.offset), c.text);
  }
}

}  // namespace
}  // namespace kestrow
