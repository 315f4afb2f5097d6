/*
 * Runs the switch and the checkbox through the same clicks and key presses by way of their common
 * button base, then checks what is particular to each: the checkbox's clickable label and the
 * switch's moving thumb.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/ui/checkbox.h"
#include "platform/ui/switch.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

struct ToggleKind {
  const char* name;
  std::function<QAbstractButton*()> make;
};

// This table is initialised before main runs, when no QApplication exists yet and no widget may be
// created. It therefore holds functions, and each test makes its own widgets and owns them.
const ToggleKind toggleKinds[] = {
    {"switch", [] { return new Switch; }},
    {"checkbox", [] { return new Checkbox("Skip breaks"); }},
};

using TogglesTest = UiKitTest;

TEST_F(TogglesTest, ClickSpaceAndReturnToggleAndReportTheNewState) {
  for (const auto& kind : toggleKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<QAbstractButton> toggle(kind.make());
    toggle->resize(toggle->sizeHint());
    toggle->show();
    QSignalSpy toggled(toggle.get(), &QAbstractButton::toggled);

    // Without a position the click goes to the centre of the widget, which is why it is given its
    // preferred size first.
    QTest::mouseClick(toggle.get(), Qt::LeftButton);
    QTest::keyClick(toggle.get(), Qt::Key_Space);
    QTest::keyClick(toggle.get(), Qt::Key_Return);

    // Starting from off, three toggles report on, off, on. The ASSERT guards the reads at indices
    // 0 to 2.
    ASSERT_EQ(toggled.count(), 3);
    EXPECT_EQ(toggled.at(0).at(0).toBool(), true);
    EXPECT_EQ(toggled.at(1).at(0).toBool(), false);
    EXPECT_EQ(toggled.at(2).at(0).toBool(), true);
    EXPECT_TRUE(toggle->isChecked());
  }
}

TEST_F(TogglesTest, DisabledTogglesKeepTheirState) {
  for (const auto& kind : toggleKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<QAbstractButton> toggle(kind.make());
    toggle->resize(toggle->sizeHint());
    toggle->setEnabled(false);
    toggle->show();
    QSignalSpy toggled(toggle.get(), &QAbstractButton::toggled);

    QTest::mouseClick(toggle.get(), Qt::LeftButton);
    QTest::keyClick(toggle.get(), Qt::Key_Space);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(toggle->isChecked());
  }
}

TEST_F(TogglesTest, TheCheckboxLabelIsPartOfTheTarget) {
  Checkbox box("Skip breaks");
  box.resize(box.sizeHint());
  box.show();
  EXPECT_GT(box.width(), Checkbox::target);
  EXPECT_EQ(box.accessibleName(), "Skip breaks");
  // Four pixels in from the right edge is the label's end, far from the box on the left.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 4, box.height() / 2));
  EXPECT_TRUE(box.isChecked());
}

TEST_F(TogglesTest, ASwitchOnScreenSlidesItsThumbAHiddenOneJumps) {
  Switch shown;
  shown.show();
  QTest::mouseClick(&shown, Qt::LeftButton);
  // The thumb gets there by animation, so the test waits; it must come to rest at exactly 1.0, and
  // at exactly 0.0 on the way back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.thumbPosition() == 1.0; }));
  QTest::mouseClick(&shown, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.thumbPosition() == 0.0; }));

  Switch hidden;
  hidden.setChecked(true);
  // Read straight after setChecked with no event loop in between, so an animated move would still
  // be short of 1.0 here.
  EXPECT_EQ(hidden.thumbPosition(), 1.0);
}

}  // namespace
}  // namespace kestrow::platform
