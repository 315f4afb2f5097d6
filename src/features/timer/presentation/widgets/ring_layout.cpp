/*
 * Turns a ring's size and phase into the fonts and rectangles that place its time and badge. Fonts
 * and label are settled first, because their measured size determines the pill's size, which in
 * turn fixes where the column starts.
 */
#include "features/timer/presentation/widgets/ring_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "features/timer/presentation/widgets/phase_badge.h"

namespace kestrow {
namespace {

QFont robotoFont(double pixelSize, QFont::Weight weight = QFont::Normal) {
  QFont font(QStringLiteral("Roboto"));
  // Qt needs a whole pixel size above zero: 0.042 of a 300 ring is 12.6, set as 13, and a tiny
  // ring still gets 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::round(pixelSize))));
  font.setWeight(weight);
  return font;
}

}  // namespace

RingLayout RingLayout::of(double ringSize, SessionPhaseType phaseType, bool longBreak) {
  RingLayout layout;
  layout.timeFont = robotoFont(0.22 * ringSize, QFont::Medium);
  layout.suffixFont = robotoFont(0.1 * ringSize);
  layout.badgeFont = robotoFont(0.042 * ringSize, QFont::Medium);
  layout.badgeLabel = phaseBadgeLabel(phaseType, longBreak);

  const QFontMetricsF timeMetrics(layout.timeFont);
  const QFontMetricsF badgeMetrics(layout.badgeFont);
  const double iconSize = 0.05 * ringSize;
  const double padX = 0.03 * ringSize;
  const double padY = 0.012 * ringSize;
  const double badgeWidth = padX * 2 + iconSize + spacing + badgeMetrics.horizontalAdvance(layout.badgeLabel);
  const double badgeHeight = padY * 2 + std::max(iconSize, badgeMetrics.height());
  const double columnHeight = timeMetrics.height() + spacing + badgeHeight;
  // Centres the time and the badge as one column, so a taller badge moves the time up.
  layout.timeTop = (ringSize - columnHeight) / 2;
  layout.badge = QRectF((ringSize - badgeWidth) / 2, layout.timeTop + timeMetrics.height() + spacing,
                        badgeWidth, badgeHeight);
  const QRectF& badge = layout.badge;
  layout.badgeIcon = QRectF(badge.left() + padX, badge.center().y() - iconSize / 2, iconSize, iconSize);
  const QRectF& icon = layout.badgeIcon;
  // Taking off the icon, gap and right padding leaves exactly the label's measured advance.
  layout.badgeText = QRectF(icon.right() + spacing, badge.top(),
                            badge.right() - icon.right() - spacing - padX, badge.height());
  return layout;
}

}  // namespace kestrow
