/*
 * Derives the colour scheme first, because its onSurface colour goes into the type scale; four
 * styles then get their own size and colour, and the body styles' heights follow the assignments,
 * which replace each style whole.
 */
#include "app/app_theme.h"

namespace kestrow {

platform::Theme buildAppTheme() {
  const auto colours = platform::darkTonalSpotScheme(0xFF2CB0FF);
  auto text = platform::TextTheme::material3(platform::toQColor(colours.onSurface));
  text.headlineMedium = text.headlineMedium.withSize(34).withWeight(700).withColour(QColor(0xFFF2F4F8));
  text.titleLarge = text.titleLarge.withSize(30).withWeight(700).withColour(QColor(0xFFF2F4F8));
  text.bodyLarge = text.bodyLarge.withSize(17).withColour(QColor(0xFFE0E2E9));
  text.bodyLarge.height = 1.35;
  text.bodyMedium = text.bodyMedium.withSize(15).withColour(QColor(0xFFBBC0CD));
  text.bodyMedium.height = 1.35;
  return platform::Theme{colours, QColor(0xFF1E1F23), QColor(0xFF2D2E32), QColor(0xFF44464D), text};
}

}  // namespace kestrow
