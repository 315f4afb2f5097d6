/*
 * Keeps the single theme the program paints with and derives from it what Qt needs: fonts, a
 * palette and the registered font files. Readers get a reference to one static object, and setting
 * a theme assigns over that object, so references already held show the new values. Setting only
 * stores: widgets are not repainted or given the new palette here.
 */
#include "platform/ui/theme.h"

#include <QFontDatabase>
#include <QResource>

namespace kestrow::platform {
namespace {

// Until the application sets its own, the Material 3 baseline: its dark scheme from the baseline
// seed, with the scheme's own surface roles for background, cards and dividers.
Theme& currentTheme() {
  // Built on the first call, even when that call comes from setCurrent, which then overwrites the
  // baseline.
  static Theme theme = [] {
    const auto colours = darkTonalSpotScheme(0xFF6750A4);
    return Theme{colours, toQColor(colours.surface), toQColor(colours.surfaceContainer),
                 toQColor(colours.outlineVariant), TextTheme::material3(toQColor(colours.onSurface))};
  }();
  return theme;
}

}  // namespace

QFont TextStyle::font() const {
  QFont result(family);
  // QFont takes whole pixels, so 14.5 becomes 15. The line height has no place in a QFont; text
  // drawing must apply it separately.
  result.setPixelSize(qRound(size));
  result.setWeight(static_cast<QFont::Weight>(weight));
  result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  result.setHintingPreference(QFont::PreferNoHinting);
  return result;
}

// The line height scales along, being a multiple, but letter spacing does not: 16 with a height of
// 1.5 has 24-pixel lines, and at size 20 they become 30.
TextStyle TextStyle::withSize(qreal value) const {
  TextStyle copy = *this;
  copy.size = value;
  return copy;
}

TextStyle TextStyle::withWeight(int value) const {
  TextStyle copy = *this;
  copy.weight = value;
  return copy;
}

TextStyle TextStyle::withColour(QColor value) const {
  TextStyle copy = *this;
  copy.colour = value;
  return copy;
}

TextTheme TextTheme::material3(QColor colour) {
  // Takes the line height in pixels and stores it as a multiple: 24 / 16 = 1.5, which lineHeight()
  // multiplies back to 24.
  const auto style = [&colour](qreal size, qreal lineHeight, int weight, qreal letterSpacing) {
    return TextStyle{QStringLiteral("Roboto"), size, weight, colour, lineHeight / size, letterSpacing};
  };
  return TextTheme{
      .headlineMedium = style(28, 36, 400, 0),
      .headlineSmall = style(24, 32, 400, 0),
      .titleLarge = style(22, 28, 400, 0),
      .bodyLarge = style(16, 24, 400, 0.5),
      .bodyMedium = style(14, 20, 400, 0.25),
      .labelLarge = style(14, 20, 500, 0.1),
  };
}

const Theme& Theme::current() { return currentTheme(); }

QPalette Theme::palette() const {
  QPalette result;
  // Without a colour group, setColor fills the active, inactive and disabled groups alike.
  const auto set = [&result](QPalette::ColorRole role, std::uint32_t argb) { result.setColor(role, toQColor(argb)); };
  result.setColor(QPalette::Window, scaffoldBackground);
  set(QPalette::WindowText, colours.onSurface);
  set(QPalette::Base, colours.surfaceContainerHighest);
  set(QPalette::AlternateBase, colours.surfaceContainerHigh);
  set(QPalette::Text, colours.onSurface);
  set(QPalette::PlaceholderText, colours.onSurfaceVariant);
  set(QPalette::Button, colours.surfaceContainer);
  set(QPalette::ButtonText, colours.onSurface);
  set(QPalette::BrightText, colours.error);
  set(QPalette::Highlight, colours.primary);
  set(QPalette::HighlightedText, colours.onPrimary);
  set(QPalette::Link, colours.primary);
  set(QPalette::ToolTipBase, colours.inverseSurface);
  set(QPalette::ToolTipText, colours.inverseOnSurface);
  // The disabled colours must come after the general ones, which would otherwise overwrite them. A
  // factor of 200 halves the brightness.
  result.setColor(QPalette::Disabled, QPalette::WindowText, toQColor(colours.onSurface).darker(200));
  result.setColor(QPalette::Disabled, QPalette::Text, toQColor(colours.onSurface).darker(200));
  result.setColor(QPalette::Disabled, QPalette::ButtonText, toQColor(colours.onSurface).darker(200));
  return result;
}

void Theme::setCurrent(Theme theme) { currentTheme() = std::move(theme); }

void loadEmbeddedFonts() {
  // The static's initialiser runs once, so later calls do not register the fonts again.
  static const bool loaded = [] {
    for (const auto* file : {":/fonts/Roboto-Regular.ttf", ":/fonts/Roboto-Medium.ttf", ":/fonts/Roboto-Bold.ttf",
                             ":/fonts/MaterialIcons-Regular.ttf"}) {
      // Uncompressed, a font is read where it lies among the program's read-only pages: nothing
      // is copied, and only the parts of it that are used are ever read in (the whole files,
      // copied, were 1.3 MB of the program's memory).
      const QResource resource(QString::fromLatin1(file));
      // The byte array made here does not own its bytes, which is sound because compiled-in
      // resource data stays in place while the program runs. Compressed data is no readable font
      // as it lies, so it takes the other branch, where Qt unpacks it.
      if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size())));
      } else {
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
      }
    }
    return true;
  }();
  (void)loaded;
}

QFont iconFont(int pixelSize) {
  // Found by family name, so loadEmbeddedFonts() has to run first unless the system has the font;
  // with a substitute font, an icon's name would show as plain letters.
  QFont font(QStringLiteral("Material Icons"));
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace kestrow::platform
