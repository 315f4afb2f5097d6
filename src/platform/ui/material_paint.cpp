/*
 * Stateless helpers for controls to call while painting: some work out opacities, faded colours
 * and rounded paths, the others draw with them on a painter the caller owns. Each drawing function
 * brackets its pen, brush, font and clip changes with save and restore, so the caller gets the
 * painter back as it was.
 */
#include "platform/ui/material_paint.h"

#include <QPainter>

#include <algorithm>

#include "platform/ui/theme.h"

namespace kestrow::platform::material {

QColor withOpacity(QColor colour, qreal opacity) {
  // Multiplies the alpha, so a translucent colour keeps its share: alpha 0.5 at opacity 0.08 gives
  // 0.04.
  colour.setAlphaF(static_cast<float>(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
  return colour;
}

qreal stateLayerOpacity(bool enabled, bool pressed, bool focused, bool hovered) {
  if (!enabled) return 0;
  if (pressed) return pressOpacity;
  if (focused) return focusOpacity;
  if (hovered) return hoverOpacity;
  return 0;
}

void paintStateLayer(QPainter& painter, const QPainterPath& shape, QColor colour, qreal opacity) {
  if (opacity <= 0) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(colour, opacity));
  painter.drawPath(shape);
  painter.restore();
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, QColor colour) {
  // Stroking the shape clipped to itself keeps the whole ring inside the control's bounds, so a row
  // of controls needs no extra room for it.
  painter.save();
  painter.setClipPath(shape, Qt::IntersectClip);
  painter.setBrush(Qt::NoBrush);
  // The stroke is centred on the path and the clip drops its outer half, so a pen of 4 leaves a
  // ring of 2.
  painter.setPen(QPen(colour, focusRingWidth * 2));
  painter.drawPath(shape);
  painter.restore();
}

void paintIcon(QPainter& painter, const QRectF& area, const QString& ligature, int pixelSize, QColor colour) {
  if (ligature.isEmpty()) return;
  painter.save();
  painter.setFont(iconFont(pixelSize));
  painter.setPen(colour);
  painter.drawText(area, Qt::AlignCenter, ligature);
  painter.restore();
}

QPainterPath pill(const QRectF& area) {
  // Half the shorter side: 100 by 40 gets radius 20, and a square becomes a circle.
  const qreal radius = std::min(area.width(), area.height()) / 2;
  return roundedRect(area, radius);
}

QPainterPath roundedRect(const QRectF& area, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(area, radius, radius);
  return path;
}

}  // namespace kestrow::platform::material
