/*
 * Puts the three kinds of button through the same mouse and keyboard input and counts their
 * `clicked` signals, first enabled, then disabled. A shared table supplies a fresh button for each
 * round, so no state carries over from one kind to the next. A last test checks that accessible
 * names follow a changed label or tooltip.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/outlined_button.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

struct ButtonKind {
  const char* name;
  std::function<QAbstractButton*()> make;
};

// The table holds functions rather than widgets, since it is set up during static initialisation
// and Qt widgets can't be created before the application object.
const ButtonKind buttonKinds[] = {
    {"filled", [] { return new FilledButton("Start focus session", "play_arrow"); }},
    {"outlined", [] { return new OutlinedButton("Stop session", "stop"); }},
    {"icon", [] { return new IconButton("more_vert", "Settings"); }},
};

using ButtonsTest = UiKitTest;

TEST_F(ButtonsTest, ClickOnReleaseInsideAndOnSpaceEnterOrReturn) {
  for (const auto& kind : buttonKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<QAbstractButton> button(kind.make());
    // Without a layout the button gets its size here; the simulated clicks aim at its centre.
    button->resize(button->sizeHint());
    button->show();
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);

    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    // Pressed inside, released outside: the user changed their mind.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
    // The point is relative to the button, so (-10, -10) lies above and to the left of it.
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(-10, -10));
    EXPECT_EQ(clicked.count(), 1);

    for (const auto key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(button.get(), key);
    // One mouse click plus one for each of the three keys; the press that was dragged away adds
    // nothing.
    EXPECT_EQ(clicked.count(), 4);
  }
}

TEST_F(ButtonsTest, DisabledButtonsIgnoreEveryInput) {
  for (const auto& kind : buttonKinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<QAbstractButton> button(kind.make());
    button->resize(button->sizeHint());
    // Disabled before it is shown, so the button never accepts input at any point in this test.
    button->setEnabled(false);
    button->show();
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);

    QTest::mouseClick(button.get(), Qt::LeftButton);
    for (const auto key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(button.get(), key);
    EXPECT_EQ(clicked.count(), 0);
  }
}

TEST_F(ButtonsTest, AccessibleNamesFollowLabelAndTooltip) {
  FilledButton filled("Save changes");
  filled.setLabel("Resume session");
  IconButton icon("more_vert");
  // The icon button was built without a tooltip, so its name can only come from this later call.
  icon.setToolTip("Settings");
  EXPECT_EQ(filled.accessibleName(), "Resume session");
  EXPECT_EQ(icon.accessibleName(), "Settings");
}

}  // namespace
}  // namespace kestrow::platform
