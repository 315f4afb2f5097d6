#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace kestrow {

// Draws the countdown ring: 60 short open arcs with round caps, clockwise from 12 o'clock; the
// first `progress` × 60 (rounded, halves away from zero) in the active colour with a stroke 2 px
// thicker, the rest in the track colour, all on one circle.
struct SegmentedCircularProgressPainter {
  static constexpr int segmentCount = 60;
  static constexpr double sweepRadians = 0.06806784082777885;

  double progress = 0;
  QColor activeColor;
  QColor trackColor;
  double strokeWidth = 0;

  // Draws into an area of `size`, centred; a wide or tall area uses its shorter side.
  void paint(QPainter& painter, QSizeF size) const;

  // How many segments are filled.
  int filledSegments() const;
};

}  // namespace kestrow
