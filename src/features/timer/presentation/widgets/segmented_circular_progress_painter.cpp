/*
 * Draws the ring one segment at a time on a single circle, choosing the filled or the track pen by
 * comparing the segment's index with the rounded progress. The painter's state is saved and
 * restored around the drawing.
 */
#include "features/timer/presentation/widgets/segmented_circular_progress_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrow {

// Not clamped: progress above 1 gives more than 60, which paint() shows as a full ring.
int SegmentedCircularProgressPainter::filledSegments() const {
  // std::round takes halves away from zero.
  return static_cast<int>(std::round(progress * segmentCount));
}

void SegmentedCircularProgressPainter::paint(QPainter& painter, QSizeF size) const {
  const double side = std::min(size.width(), size.height());
  const QPointF centre(size.width() / 2, size.height() / 2);
  // Half the stroke is taken off because a pen straddles its path: side 300 and stroke 10 give
  // 145.
  const double radius = side / 2 - strokeWidth / 2;
  const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

  QPen track(trackColor, strokeWidth, Qt::SolidLine, Qt::RoundCap);
  QPen filled(activeColor, strokeWidth + 2.0, Qt::SolidLine, Qt::RoundCap);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  const int filledCount = filledSegments();
  const double pitch = 2 * std::numbers::pi / segmentCount;
  // Qt measures arcs in degrees, counter-clockwise; the ring runs clockwise on screen.
  const double toDegrees = 180 / std::numbers::pi;
  for (int i = 0; i < segmentCount; ++i) {
    // A quarter turn back puts segment 0 at 12 o'clock; segment 15 starts at 3 o'clock.
    const double start = i * pitch - std::numbers::pi / 2;
    QPainterPath arc;
    // Without this move, arcTo would first draw a line from the path's origin.
    arc.arcMoveTo(circle, -start * toDegrees);
    arc.arcTo(circle, -start * toDegrees, -sweepRadians * toDegrees);
    painter.setPen(i < filledCount ? filled : track);
    painter.drawPath(arc);
  }
  painter.restore();
}

}  // namespace kestrow
