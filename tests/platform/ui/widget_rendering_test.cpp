#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/ui/card.h"
#include "platform/ui/checkbox.h"
#include "platform/ui/circular_progress_indicator.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/numeric_field.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/scroll_bars.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/switch.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

constexpr QRgb focusBlue = 0xFF53B5EA;

template <typename W>
std::function<QWidget*()> make(std::function<void(W&)> setUp = {}) {
  return [setUp] {
    auto* widget = new W;
    if (setUp) setUp(*widget);
    return widget;
  };
}

// The colour a disabled control's container or content takes over the page.
QColor faded(qreal opacity) {
  return over(material::withOpacity(toQColor(Theme::current().colours.onSurface), opacity),
              Theme::current().scaffoldBackground);
}

struct PixelCase {
  const char* name;
  std::function<QWidget*()> build;
  QPoint at;  // negative coordinates count from the right or bottom edge
  std::function<QColor(const Theme&)> expected;
};

using WidgetRenderingTest = UiKitTest;

TEST_F(WidgetRenderingTest, WidgetsPaintWithTheThemesColours) {
  const auto colours = [](std::uint32_t ColourScheme::*role) {
    return [role](const Theme& theme) { return toQColor(theme.colours.*role); };
  };
  const auto fixed = [](QColor colour) { return [colour](const Theme&) { return colour; }; };
  const auto labelled = [](const char* label) {
    return [label](LabelledButton& button) { button.setLabel(label); };
  };
  const PixelCase cases[] = {
      // Buttons: 12 pixels in from the left edge is container, clear of the label.
      {"filled", make<FilledButton>(labelled("Save changes")), {12, 20}, colours(&ColourScheme::primary)},
      {"filled with a fill",
       make<FilledButton>([](FilledButton& b) {
         b.setLabel("Start focus session");
         b.setFillColour(QColor(focusBlue));
       }),
       {12, 20},
       fixed(QColor(focusBlue))},
      {"filled disabled",
       make<FilledButton>([](FilledButton& b) {
         b.setLabel("Save changes");
         b.setEnabled(false);
       }),
       {12, 20},
       [](const Theme&) { return faded(material::disabledContainerOpacity); }},
      {"outlined outline",
       make<OutlinedButton>(labelled("Stop session")),
       {-60, 0},
       colours(&ColourScheme::outline)},
      {"outlined inside",
       make<OutlinedButton>(labelled("Stop session")),
       {12, 20},
       [](const Theme& theme) { return theme.scaffoldBackground; }},
      {"outlined disabled",
       make<OutlinedButton>([](OutlinedButton& b) {
         b.setLabel("Stop session");
         b.setEnabled(false);
       }),
       {-60, 0},
       [](const Theme&) { return faded(material::disabledContainerOpacity); }},
      // Switch: 10 pixels in is track, beside the thumb at either end.
      {"switch off track", make<Switch>(), {10, 20}, colours(&ColourScheme::surfaceContainerHighest)},
      {"switch off thumb", make<Switch>(), {20, 20}, colours(&ColourScheme::outline)},
      {"switch on track",
       make<Switch>([](Switch& s) { s.setChecked(true); }),
       {10, 20},
       colours(&ColourScheme::primary)},
      {"switch on thumb",
       make<Switch>([](Switch& s) { s.setChecked(true); }),
       {40, 20},
       colours(&ColourScheme::onPrimary)},
      {"switch on disabled",
       make<Switch>([](Switch& s) {
         s.setChecked(true);
         s.setEnabled(false);
       }),
       {10, 20},
       [](const Theme&) { return faded(material::disabledContainerOpacity); }},
      // Checkbox: the box spans 11 to 29; (14, 26) is inside it, clear of the check mark.
      {"checkbox checked",
       make<Checkbox>([](Checkbox& c) {
         c.setFillColour(QColor(focusBlue));
         c.setChecked(true);
       }),
       {14, 26},
       fixed(QColor(focusBlue))},
      {"checkbox unchecked border", make<Checkbox>(), {12, 20}, colours(&ColourScheme::onSurfaceVariant)},
      {"checkbox unchecked inside",
       make<Checkbox>(),
       {14, 26},
       [](const Theme& theme) { return theme.scaffoldBackground; }},
      {"card", make<Card>(), {30, 30}, [](const Theme& theme) { return theme.cardColour; }},
      {"card with a colour",
       make<Card>([](Card& c) { c.setColour(QColor(0xFF25262B)); }),
       {30, 30},
       fixed(QColor(0xFF25262B))},
      {"snack bar",
       make<SnackBar>([](SnackBar& s) { s.setText("Settings saved."); }),
       {SnackBar::shadowMargin + 4, SnackBar::shadowMargin + 4},
       colours(&ColourScheme::inverseSurface)},
      {"numeric field outline", make<NumericField>(), {-30, 0}, colours(&ColourScheme::outline)},
      // At rest the arc starts at 12 o'clock and runs clockwise.
      {"progress indicator", make<CircularProgressIndicator>(), {25, 2}, colours(&ColourScheme::primary)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> widget(c.build());
    // A card takes its size from the content a screen gives it; an empty one gets a size here.
    const QSize hint = widget->sizeHint();
    widget->resize(hint.isValid() ? hint : QSize(120, 80));
    const QImage image = renderOver(*widget, theme().scaffoldBackground);
    const QPoint at((c.at.x() + image.width()) % image.width(), (c.at.y() + image.height()) % image.height());
    EXPECT_TRUE(sameColour(image.pixelColor(at), c.expected(theme())));
  }
}

TEST_F(WidgetRenderingTest, KeyboardFocusDrawsARingPointerFocusDoesNot) {
  FilledButton button("Save changes");
  ASSERT_TRUE(shownActive(button));
  const QPoint edge(button.width() / 2, 1);
  const QColor ring = toQColor(theme().colours.onPrimary);
  const auto edgeColour = [&] { return renderOver(button, theme().scaffoldBackground).pixelColor(edge); };

  // Activating the window may already have focused the button; start from no focus.
  button.clearFocus();
  button.setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(sameColour(edgeColour(), ring));

  // Whether the offscreen pointer rests on the button or not, the edge is the container's colour.
  button.clearFocus();
  button.setFocus(Qt::MouseFocusReason);
  const QColor primary = toQColor(theme().colours.primary);
  const QColor hovered = over(material::withOpacity(ring, material::hoverOpacity), primary);
  EXPECT_TRUE(sameColour(edgeColour(), primary) || sameColour(edgeColour(), hovered));
}

TEST_F(WidgetRenderingTest, AFocusedFieldIsOutlinedInPrimary) {
  NumericField field;
  ASSERT_TRUE(shownActive(field));
  field.setFocus();
  ASSERT_TRUE(field.hasFocus());
  EXPECT_TRUE(sameColour(renderOver(field, theme().scaffoldBackground).pixelColor(field.width() / 2, 0),
                         toQColor(theme().colours.primary)));
}

// A page too tall for its window scrolls with a bar in the theme's colours: a thumb of the
// outline colour, no track and no arrows of Qt's light grey.
TEST_F(WidgetRenderingTest, ScrollBarsAreDrawnInTheDarkStyle) {
  QScrollArea area;
  auto* page = new QWidget;
  page->setMinimumSize(100, 2000);
  area.setWidget(page);
  area.setStyleSheet(QString());
  area.setPalette(Theme::current().palette());
  area.resize(200, 300);
  applyScrollBarStyle(&area);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QScrollBar* bar = area.verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());

  const QImage image = bar->grab().toImage();
  const QColor thumb = toQColor(Theme::current().colours.outline);
  int thumbPixels = 0;
  int lightPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.rgb() == thumb.rgb()) ++thumbPixels;
      if (pixel.lightnessF() > thumb.lightnessF() + 0.05) ++lightPixels;
    }
  }
  EXPECT_GT(thumbPixels, 100) << "the thumb is drawn in the outline colour";
  EXPECT_EQ(lightPixels, 0) << "nothing lighter than the thumb: no light track or arrows";
}

}  // namespace
}  // namespace kestrow::platform
