#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include "features/timer/domain/entities/session_phase.h"

namespace kestrow {

// Where the countdown's contents sit inside a ring of a given size, in the ring's own coordinates:
// the remaining time's row and, under it, the badge naming the phase, centred together as one
// column. The ring picture (with the badge) and the time drawn over it each frame both place
// themselves by it, so they cannot drift apart.
struct RingLayout {
  // Between the time row and the badge, the figures and their "m", and the badge's icon and label.
  static constexpr double spacing = 4;

  QFont timeFont;    // the remaining time's figures
  QFont suffixFont;  // the "m" after whole minutes
  QFont badgeFont;
  double timeTop = 0;  // the top of the time row
  QString badgeLabel;
  QRectF badge;  // the pill
  QRectF badgeIcon;
  QRectF badgeText;

  static RingLayout of(double ringSize, SessionPhaseType phaseType, bool longBreak = false);
};

}  // namespace kestrow
