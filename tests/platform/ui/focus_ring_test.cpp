/*
 * Measures how many pixels of a control change when it takes the focus, and uses one threshold of
 * 60 from both sides: keyboard focus must reach it, a mouse click in a boxless field must stay
 * below it. Each widget is its own window and has to be active before the focus is moved.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/ui/checkbox.h"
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

}  // namespace
}  // namespace kestrow::platform
