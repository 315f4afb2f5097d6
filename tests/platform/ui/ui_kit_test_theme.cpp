/*
 * Gives the widget tests a known theme and the means to check what is painted. The fixture swaps
 * the current theme for the test's duration, and since that theme is shared by the whole process,
 * it must be put back. Pictures are taken by painting a widget into an image over a known colour;
 * the colour helpers then work out or compare single pixels, and the focus helper counts
 * differences between two such pictures.
 */
#include "ui_kit_test_theme.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace kestrow::platform {

Theme kitTestTheme() {
  const auto colours = darkTonalSpotScheme(0xFFB33B15);
  // The values go in by position and several share the type QColor, so two swapped ones would
  // still compile.
  return Theme{colours, QColor(0xFF141218), QColor(0xFF3A2F5B), toQColor(colours.outlineVariant),
               TextTheme::material3(toQColor(colours.onSurface))};
}

// A fixture that overrides SetUp has to call this one, or TearDown would install a _saved that was
// never filled from the current theme.
void UiKitTest::SetUp() {
  loadEmbeddedFonts();
  _saved = Theme::current();
  Theme::setCurrent(kitTestTheme());
}

void UiKitTest::TearDown() { Theme::setCurrent(_saved); }

::testing::AssertionResult shownActive(QWidget& widget) {
  widget.resize(widget.sizeHint());
  widget.show();
  widget.activateWindow();
  if (QTest::qWaitForWindowActive(&widget)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the widget did not become the active window";
}

QImage renderOver(QWidget& widget, QColor background) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  // DrawChildren alone leaves out the window background, which would otherwise cover the canvas
  // colour.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QColor over(QColor top, QColor bottom) {
  // Weighted by the alpha of top: white at alpha 0.25 over black gives 0.25 in each channel. The
  // result is opaque.
  const auto channel = [&](float t, float b) { return t * top.alphaF() + b * (1 - top.alphaF()); };
  return QColor::fromRgbF(channel(top.redF(), bottom.redF()), channel(top.greenF(), bottom.greenF()),
                          channel(top.blueF(), bottom.blueF()));
}

::testing::AssertionResult sameColour(QColor actual, QColor expected) {
  // A difference of 2 still matches, 3 does not.
  const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
  if (close(actual.red(), expected.red()) && close(actual.green(), expected.green()) &&
      close(actual.blue(), expected.blue()) && close(actual.alpha(), expected.alpha())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString()
                                       << ", expected " << expected.name(QColor::HexArgb).toStdString();
}

int pixelsChangedByFocus(QWidget& widget, QWidget& control, Qt::FocusReason reason) {
  // Focus left over from activation would put the ring in the first picture too, and nothing would
  // seem to change.
  control.clearFocus();
  const QImage before = renderOver(widget, Theme::current().scaffoldBackground);
  control.setFocus(reason);
  EXPECT_TRUE(control.hasFocus());
  const QImage after = renderOver(widget, Theme::current().scaffoldBackground);
  int changed = 0;
  for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
    for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
      const QColor a = before.pixelColor(x, y);
      const QColor b = after.pixelColor(x, y);
      // The largest change of any one channel counts: from (10, 20, 30) to (10, 90, 40) is a step
      // of 70, above 64, so the pixel is counted.
      const int step = std::max(
          {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
      if (step > 64) ++changed;
    }
  }
  return changed;
}

}  // namespace kestrow::platform
