/*
 * Pins down the value semantics of the settings record: its defaults, how copyWith merges changes,
 * and what counts as equal. Equality takes in the concrete type as well as the four fields, so a
 * subclass with identical values serves to tell the two conditions apart.
 */
#include "features/settings/domain/entities/app_settings.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrow {
namespace {

// Stands in for the stored form: the same four fields under another concrete type.
class StoredSettings final : public AppSettings {
 public:
  using AppSettings::AppSettings;
};

TEST(AppSettings, DefaultsAndCopyWith) {
  const AppSettings defaults;
  EXPECT_EQ(defaults.focusDurationMinutes(), 25);
  EXPECT_EQ(defaults.breakDurationMinutes(), 5);
  EXPECT_TRUE(defaults.soundEnabled());
  EXPECT_TRUE(defaults.notificationsEnabled());

  // An empty change set keeps all four values.
  EXPECT_EQ(defaults.copyWith({}), defaults);
  const auto edited = defaults.copyWith({.focusDurationMinutes = 30, .soundEnabled = false});
  // Fields left out of the braces take their defaults, so this record also has a 5 minute break
  // and notifications on.
  EXPECT_EQ(edited, AppSettings({.focusDurationMinutes = 30, .soundEnabled = false}));
  EXPECT_EQ(edited.breakDurationMinutes(), 5);
  EXPECT_TRUE(edited.notificationsEnabled());

  // No range is enforced.
  const auto extreme = defaults.copyWith({.focusDurationMinutes = std::numeric_limits<std::int64_t>::min(),
                                          .breakDurationMinutes = -3});
  EXPECT_EQ(extreme.focusDurationMinutes(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(extreme.breakDurationMinutes(), -3);
}

TEST(AppSettings, EqualityComparesEveryFieldAndTheConcreteType) {
  const AppSettings base({.focusDurationMinutes = 50, .breakDurationMinutes = 10});
  EXPECT_NE(base, base.copyWith({.focusDurationMinutes = 51}));
  EXPECT_NE(base, base.copyWith({.breakDurationMinutes = 11}));
  EXPECT_NE(base, base.copyWith({.soundEnabled = false}));
  EXPECT_NE(base, base.copyWith({.notificationsEnabled = false}));

  const StoredSettings stored({.focusDurationMinutes = 50, .breakDurationMinutes = 10});
  // Checked in both directions, because a type test made on one side only could make equality
  // asymmetric.
  EXPECT_NE(stored, base);
  EXPECT_NE(base, stored);
  // Same type and same values are equal, so the type alone caused the two mismatches above.
  EXPECT_EQ(stored, StoredSettings(base.fields()));
  // copyWith of the stored form gives a plain record again.
  EXPECT_EQ(stored.copyWith({}), base);
  EXPECT_EQ(base.toString(), "AppSettings(50, 10, true, true)");
}

}  // namespace
}  // namespace kestrow
