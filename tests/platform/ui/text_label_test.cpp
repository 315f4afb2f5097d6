#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "platform/ui/text_label.h"
#include "ui_kit_test_theme.h"

namespace kestrow::platform {
namespace {

// The bottom row of each run of inked rows: for a text of capitals only, the baseline of each line.
std::vector<int> baselines(const QImage& image, QColor background) {
  std::vector<int> result;
  bool inLine = false;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width() && !inked; ++x) {
      const QColor pixel = image.pixelColor(x, y);
      inked = std::abs(pixel.lightness() - background.lightness()) > 60;
    }
    if (inLine && !inked) result.push_back(y - 1);
    inLine = inked;
  }
  if (inLine) result.push_back(image.height() - 1);
  return result;
}

using TextLabelTest = UiKitTest;

// Lines of a wrapped or a broken text are a line height apart, not the font's own spacing, and
// the label is tall enough for all of them.
TEST_F(TextLabelTest, LinesAreTheStylesLineHeightApart) {
  struct Case {
    const char* name;
    TextStyle style;
    bool wrapped;  // else broken at line feeds and centred
  };
  TextStyle setup = theme().text.bodyMedium.withSize(14);
  setup.height = 1.4;
  TextStyle large = theme().text.bodyLarge.withSize(17);
  large.height = 1.35;
  TextStyle medium = theme().text.bodyMedium.withSize(15);
  medium.height = 1.35;
  const Case cases[] = {
      {"body large 17 x 1.35, wrapped", large, true},
      {"body medium 15 x 1.35, wrapped", medium, true},
      {"body medium 15 x 1.35, line feeds", medium, false},
      {"setup 14 x 1.4, line feeds", setup, false},
  };
  const QColor background(Qt::black);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style = c.style.withColour(Qt::white);
    TextLabel label;
    label.setTextStyle(style);
    if (c.wrapped) {
      label.setWordWrap(true);
      label.setText(QStringLiteral("HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH"));
      const int twoWords = label.fontMetrics().horizontalAdvance(QStringLiteral("HHHH HHHH "));
      label.resize(twoWords, label.heightForWidth(twoWords));
    } else {
      label.setAlignment(Qt::AlignCenter);
      label.setText(QStringLiteral("HHHH HHHH\nHH\nHHHH HHHH HHHH\nHHH"));
      label.resize(label.sizeHint());
    }
    const auto lines = baselines(renderOver(label, background), background);
    ASSERT_EQ(lines.size(), 4u) << "every line drawn inside the label";
    const qreal step = style.lineHeight();
    EXPECT_LE(label.height(), std::ceil(4 * step) + 1);
    EXPECT_GE(label.height(), 4 * step);
    // Over three steps a spacing that is short by a fraction of a pixel a line still shows.
    EXPECT_NEAR(lines.back() - lines.front(), 3 * step, 1.5);
    for (std::size_t i = 1; i < lines.size(); ++i)
      EXPECT_NEAR(lines[i] - lines[i - 1], step, 1.0) << "step " << i;
  }
}

}  // namespace
}  // namespace kestrow::platform
