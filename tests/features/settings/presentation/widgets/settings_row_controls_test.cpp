/*
 * Clicks the real buttons of the duration picker and the toggle switch and checks that each only
 * reports the requested value through its callback. What is displayed changes when the owner calls
 * setValue, not on the click itself.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <cstdint>
#include <limits>
#include <vector>

#include "features/settings/presentation/widgets/duration_picker.h"
#include "features/settings/presentation/widgets/settings_toggle_switch.h"

namespace kestrow {
namespace {

TEST(SettingsRowControls, ShowOnlyWhatTheirOwnerGivesThem) {
  std::vector<std::int64_t> asked;
  DurationPicker picker("Focus duration", 25, 5, 120, [&](std::int64_t value) { asked.push_back(value); });
  picker.show();
  QTest::mouseClick(picker.findChild<QAbstractButton*>("plusButton"), Qt::LeftButton);
  QTest::mouseClick(picker.findChild<QAbstractButton*>("minusButton"), Qt::LeftButton);
  // Both requests start from the given 25: plus asks for 26, and minus asks for 24 rather than 25,
  // because the first request was not taken over.
  EXPECT_EQ(asked, (std::vector<std::int64_t>{26, 24}));
  EXPECT_EQ(picker.findChild<QLabel*>("pickerValue")->text(), "25 min") << "until the owner gives a new value";
  picker.setValue(std::numeric_limits<std::int64_t>::max());
  // The value lies far above the maximum of 120, and one more step would overflow the 64-bit
  // integer.
  EXPECT_FALSE(picker.findChild<QAbstractButton*>("plusButton")->isEnabled());

  std::vector<bool> toggled;
  SettingsToggleSwitch row("Enable sound", "Play a subtle chime when phases switch.", true,
                           [&](bool value) { toggled.push_back(value); });
  row.show();
  auto* control = row.findChild<QAbstractButton*>("toggleSwitch");
  QTest::mouseClick(control, Qt::LeftButton);
  // The callback receives the opposite of the value shown, here false for a switch that is on.
  EXPECT_EQ(toggled, std::vector<bool>{false});
  EXPECT_TRUE(control->isChecked()) << "the owner kept the value, so the switch shows it";
  row.setValue(false);
  EXPECT_FALSE(control->isChecked());
}

}  // namespace
}  // namespace kestrow
