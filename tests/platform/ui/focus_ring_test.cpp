#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/ui/checkbox.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/numeric_field.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/switch.h"
#include "platform/window/window_buttons.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

// How many pixels differ between two renders of one widget by more than a faint state layer could
// make them: a quarter of the full range in some channel. A ring drawn in a control's strong
// colours changes a few hundred; the focus wash alone, or a text cursor, far fewer.
int clearlyChangedPixels(const QImage& before, const QImage& after) {
  int changed = 0;
  for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
    for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
      const QColor a = before.pixelColor(x, y);
      const QColor b = after.pixelColor(x, y);
      const int step = std::max(
          {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
      if (step > 64) ++changed;
    }
  }
  return changed;
}

struct FocusCase {
  const char* name;
  std::function<QWidget*()> build;
  // The control inside what was built that takes the focus; the built widget itself when empty.
  const char* control = "";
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
      {"window button", [] { return new WindowButtons; }, "closeWindowButton"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> widget(c.build());
    widget->resize(widget->sizeHint());
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    QWidget* control = *c.control ? widget->findChild<QWidget*>(c.control) : widget.get();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << "Tab reaches it";

    control->clearFocus();
    const QImage unfocused = renderOver(*widget, theme().scaffoldBackground);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const QImage focused = renderOver(*widget, theme().scaffoldBackground);
    EXPECT_GE(clearlyChangedPixels(unfocused, focused), 60);
  }
}

TEST_F(FocusRingTest, AClickedFieldInABoxShowsNoRing) {
  // The pointer puts the caret in the field; the ring is for finding the focus by keyboard.
  NumericField field;
  field.setOutlined(false);
  field.resize(field.sizeHint());
  field.show();
  field.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
  field.clearFocus();
  const QImage unfocused = renderOver(field, theme().scaffoldBackground);
  field.setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(field.hasFocus());
  const QImage clicked = renderOver(field, theme().scaffoldBackground);
  EXPECT_LT(clearlyChangedPixels(unfocused, clicked), 60);
}

}  // namespace
}  // namespace kestrow::platform
