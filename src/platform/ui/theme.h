#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "platform/ui/colour/colour_scheme.h"

namespace kestrow::platform {

inline QColor toQColor(std::uint32_t argb) { return QColor::fromRgba(argb); }

// A text style in logical pixels: size, weight, colour, line height as a multiple of the size, and
// letter spacing as an absolute amount.
struct TextStyle {
  QString family = QStringLiteral("Roboto");
  qreal size = 14;
  int weight = 400;
  QColor colour;
  qreal height = 1.0;
  qreal letterSpacing = 0;

  QFont font() const;
  qreal lineHeight() const { return size * height; }

  // This style with another size, weight or colour; the rest stays.
  TextStyle withSize(qreal value) const;
  TextStyle withWeight(int value) const;
  TextStyle withColour(QColor value) const;

  bool operator==(const TextStyle&) const = default;
};

// The Material 3 type scale roles the screens use.
struct TextTheme {
  TextStyle headlineMedium;
  TextStyle headlineSmall;
  TextStyle titleLarge;
  TextStyle bodyLarge;
  TextStyle bodyMedium;
  TextStyle labelLarge;

  // The baseline type scale in the given text colour.
  static TextTheme material3(QColor colour);

  bool operator==(const TextTheme&) const = default;
};

// Everything the widgets paint with.
struct Theme {
  ColourScheme colours;
  QColor scaffoldBackground;
  QColor cardColour;
  QColor dividerColour;
  TextTheme text;

  // The same colours for Qt's own widgets and dialogs.
  QPalette palette() const;

  // The theme the widgets of this run paint with.
  static const Theme& current();
  static void setCurrent(Theme theme);

  bool operator==(const Theme&) const = default;
};

// Registers the fonts compiled into the program (Roboto and the Material icon font), so nothing
// depends on what the system has installed. Safe to call more than once.
void loadEmbeddedFonts();

// The Material icon font at `pixelSize`; an icon is its ligature name as text ("settings").
QFont iconFont(int pixelSize);

}  // namespace kestrow::platform
