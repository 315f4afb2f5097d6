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

}  // namespace
}  // namespace kestrow
