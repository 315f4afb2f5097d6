#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/ui/theme.h"

namespace kestrow::platform {

// A theme of its own for the widget tests: a scheme from a seed the application does not use and
// a card colour of no role, so a pixel of one of these colours can only have come from the theme.
Theme kitTestTheme();

// Installs kitTestTheme() for the test and puts the previous theme back afterwards.
class UiKitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static const Theme& theme() { return Theme::current(); }
  static QColor role(std::uint32_t argb) { return toQColor(argb); }

 private:
  Theme _saved;
};

// Shows `widget` at its preferred size as the active window, as a control the user works with is;
// fails when it does not become active.
::testing::AssertionResult shownActive(QWidget& widget);

// `widget` painted over a canvas of `background`, at the widget's current size.
QImage renderOver(QWidget& widget, QColor background);
// `top` composited over the opaque `bottom`.
QColor over(QColor top, QColor bottom);
// Whether two colours match within a rounding step per channel.
::testing::AssertionResult sameColour(QColor actual, QColor expected);

// How many pixels of the shown `widget` change clearly when `control` (the widget or a child of
// it) takes the keyboard focus for `reason`: by more than a faint state layer could change them, a
// quarter of the full range in some channel. A ring drawn in a control's strong colours changes a
// few hundred; the focus wash alone, or a text cursor, far fewer.
int pixelsChangedByFocus(QWidget& widget, QWidget& control, Qt::FocusReason reason);

}  // namespace kestrow::platform
