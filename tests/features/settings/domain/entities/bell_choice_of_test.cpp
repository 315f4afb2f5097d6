/*
 * Compares whole BellChoice values rather than single fields, first for a default preference and
 * then once for each row of a table that pairs the two length enums.
 */
#include <gtest/gtest.h>

#include "features/settings/domain/entities/bell_choice_of.h"

namespace kestrow {
namespace {

// The preference's defaults are the service's defaults, and every field reaches it as it is.
TEST(BellChoiceOf, TakesEveryFieldOfTheBellPreference) {
  EXPECT_EQ(bellChoiceOf(BellPreference{}), BellChoice{});
  // The preference and the choice have separate length types, so each row spells out the expected
  // translation; a length without a row here is not covered.
  const struct {
    BellLength preference;
    BellChoice::Length choice;
  } lengths[] = {{BellLength::once, BellChoice::Length::once},
                 {BellLength::fifteenSeconds, BellChoice::Length::fifteenSeconds},
                 {BellLength::untilStopped, BellChoice::Length::untilStopped}};
  for (const auto& length : lengths) {
    BellPreference bell;
    bell.builtIn = "wood_knock";
    bell.file = "/home/a/gong.flac";
    bell.volumePercent = 35;
    bell.length = length.preference;
    EXPECT_EQ(bellChoiceOf(bell), (BellChoice{.builtIn = "wood_knock",
                                              .file = "/home/a/gong.flac",
                                              .volumePercent = 35,
                                              .length = length.choice}));
  }
}

}  // namespace
}  // namespace kestrow
