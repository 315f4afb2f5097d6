#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/ui/card.h"
#include "platform/ui/button_base.h"
#include "platform/ui/checkbox.h"
#include "platform/ui/confirmation_dialog.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/numeric_field.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/switch.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

struct FocusCase {
  const char* name;
  // Makes a fresh widget without a parent; the caller owns it.
  std::function<QWidget*()> build;
};

using FocusRingTest = UiKitTest;

TEST_F(FocusRingTest, EveryFocusableKitControlShowsKeyboardFocus) {
  const FocusCase cases[] = {
      {"filled button", [] { return new FilledButton("Start focus session", "play_arrow"); }},
      {"outlined button", [] { return new OutlinedButton("Stop session", "stop"); }},
      {"icon button", [] { return new IconButton("add_circle_outline", "Increase Focus duration"); }},
      {"switch off", [] { return new Switch; }},
      {"switch on",
       [] {
         // Checked before it is shown, so the thumb is already at its end and no slide adds
         // changed pixels between the two pictures.
         auto* on = new Switch;
         on->setChecked(true);
         return on;
       }},
      {"checkbox", [] { return new Checkbox("Skip breaks"); }},
      {"outlined field", [] { return new NumericField; }},
      {"field in a box of its own",
       [] {
         auto* field = new NumericField;
         field->setOutlined(false);
         return field;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> widget(c.build());
    ASSERT_TRUE(shownActive(*widget));
    // A focus policy is a set of bits, so this also accepts StrongFocus, which contains TabFocus.
    EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
    EXPECT_GE(pixelsChangedByFocus(*widget, *widget, Qt::TabFocusReason), 60);
  }
}

TEST_F(FocusRingTest, AClickedFieldInABoxShowsNoRing) {
  // The pointer puts the caret in the field; the ring is for finding the focus by keyboard.
  NumericField field;
  field.setOutlined(false);
  ASSERT_TRUE(shownActive(field));
  EXPECT_LT(pixelsChangedByFocus(field, field, Qt::MouseFocusReason), 60);
}

// A control of the kit beside another button, in a window of their own.
struct TwoControls {
  QWidget window;
  OutlinedButton* other = new OutlinedButton("Other", "");
  QWidget* control;
  Card* box = nullptr;  // the minutes field's own box, when the control is such a field

  explicit TwoControls(QWidget* made) : control(made) {
    auto* row = new QHBoxLayout(&window);
    row->addWidget(other);
    row->addWidget(made);
  }
  // Whether `control` draws its ring now.
  bool ring() const {
    if (auto* button = qobject_cast<ButtonBase*>(control)) return button->showsFocusRing();
    return static_cast<NumericField*>(control)->showsFocusRing();
  }
};

// The ring is for finding the focus by keyboard: Tab and Shift+Tab show it, a click never does,
// not even on the control that shows it; focus moved by the program follows the last input.
TEST_F(FocusRingTest, TheRingShowsForTheKeyboardOnly) {
  const FocusCase cases[] = {
      {"filled button", [] { return new FilledButton("Start focus session", "play_arrow"); }},
      {"outlined button", [] { return new OutlinedButton("Stop session", "stop"); }},
      {"icon button", [] { return new IconButton("add_circle_outline", "Increase Focus duration"); }},
      {"switch", [] { return new Switch; }},
      {"checkbox", [] { return new Checkbox("Skip breaks"); }},
      {"field", [] { return new NumericField; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoControls shown(c.build());
    ASSERT_TRUE(shownActive(shown.window));
    QWidget& control = *shown.control;

    QTest::mouseClick(&control, Qt::LeftButton);
    ASSERT_TRUE(control.hasFocus());
    EXPECT_FALSE(shown.ring()) << "clicked";

    QTest::keyClick(&control, Qt::Key_Tab);
    ASSERT_TRUE(shown.other->hasFocus());
    QTest::keyClick(shown.other, Qt::Key_Backtab);
    ASSERT_TRUE(control.hasFocus());
    EXPECT_TRUE(shown.ring()) << "reached by Shift+Tab";
    QTest::mouseClick(&control, Qt::LeftButton);
    ASSERT_TRUE(control.hasFocus());
    EXPECT_FALSE(shown.ring()) << "clicked while it showed the ring";

    QTest::mouseClick(shown.other, Qt::LeftButton);
    control.setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(shown.ring()) << "moved there by the program after a click";
    QTest::keyClick(&control, Qt::Key_Tab);
    control.setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(shown.ring()) << "moved there by the program after a key";
  }
}

// A question asked by a click shows no ring on its Cancel, nor on the control it hands the focus
// back to when answered by a click; asked from the keyboard, it shows one.
TEST_F(FocusRingTest, AQuestionsFocusFollowsHowItWasAsked) {
  TwoControls shown(new OutlinedButton("Clear history", "delete"));
  ASSERT_TRUE(shownActive(shown.window));
  shown.window.resize(600, 400);  // room for the question's card
  auto* ask = static_cast<ButtonBase*>(shown.control);
  QObject::connect(ask, &QAbstractButton::clicked, &shown.window, [&] {
    ConfirmationDialog::ask(&shown.window, {.title = "Clear history?", .body = "", .confirm = "Clear history"}, [] {});
  });
  const auto cancel = [&] { return shown.window.findChild<ButtonBase*>("cancelButton"); };

  QTest::mouseClick(ask, Qt::LeftButton);
  ASSERT_NE(cancel(), nullptr);
  ASSERT_TRUE(cancel()->hasFocus());
  EXPECT_FALSE(cancel()->showsFocusRing()) << "asked by a click";
  QTest::mouseClick(cancel(), Qt::LeftButton);
  ASSERT_TRUE(ask->hasFocus());
  EXPECT_FALSE(ask->showsFocusRing()) << "answered by a click";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  QTest::keyClick(ask, Qt::Key_Space);
  ASSERT_NE(cancel(), nullptr);
  ASSERT_TRUE(cancel()->hasFocus());
  EXPECT_TRUE(cancel()->showsFocusRing()) << "asked from the keyboard";
}

// A field in a box of its own draws its ring on the box's rounded outline, not as a square inside.
TEST_F(FocusRingTest, AFieldInABoxRingsTheBoxAlongItsCorners) {
  Card box;
  box.setColour(QColor(0xFF232428));
  auto* row = new QHBoxLayout(&box);
  row->setContentsMargins(12, 6, 6, 6);
  auto* field = new NumericField;
  field->setOutlined(false);
  field->showFocusRingOn(&box);
  row->addWidget(field);
  box.resize(200, 90);
  ASSERT_TRUE(shownActive(box));
  box.resize(200, 90);
  const QColor ring = role(theme().colours.primary);
  const auto painted = [&] { return renderOver(box, theme().scaffoldBackground); };

  field->clearFocus();
  field->setFocus(Qt::TabFocusReason);
  const QImage focused = painted();
  EXPECT_TRUE(sameColour(focused.pixelColor(100, 1), ring)) << "along the box's top edge";
  EXPECT_TRUE(sameColour(focused.pixelColor(1, 45), ring)) << "along the box's left edge";
  EXPECT_FALSE(sameColour(focused.pixelColor(1, 1), ring)) << "not in the box's rounded corner";
  const QPoint fieldTop(field->geometry().center().x(), field->geometry().top() + 1);
  EXPECT_FALSE(sameColour(focused.pixelColor(fieldTop), ring)) << "nor around the field inside";

  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_FALSE(sameColour(painted().pixelColor(100, 1), ring)) << "a click takes it away";
}

}  // namespace
}  // namespace kestrow::platform
