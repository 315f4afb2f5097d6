/*
 * Builds the phase label and paints the badge around it, taking rectangles, font and text from a
 * RingLayout computed beforehand. The shapes go first, a translucent pill and then its icon, and
 * the label is drawn over them. Nothing here restores the painter, so a caller can't count on its
 * own pen, brush or font afterwards.
 */
#include "features/timer/presentation/widgets/phase_badge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <tuple>

#include "features/timer/presentation/widgets/ring_layout.h"

namespace kestrow {
namespace {

// Qt limits a corner radius to half the side, so a pill less than 40 high gets fully round ends.
constexpr double pillRadius = 20;

// Draws an outlined coffee cup in `box`.
void drawCup(QPainter& painter, const QRectF& box, const QColor& colour) {
  // The width scales the heights too, so the box must be square. At 20 wide the stroke is 1.8;
  // below about 11 it stays at 1.
  const double w = box.width();
  QPen pen(colour, std::max(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF cup(box.left() + w * 0.12, box.top() + w * 0.3, w * 0.56, w * 0.5);
  QPainterPath body;
  body.moveTo(cup.topLeft());
  body.lineTo(cup.topRight());
  body.lineTo(cup.right(), cup.bottom() - w * 0.12);
  body.quadTo(cup.right(), cup.bottom(), cup.right() - w * 0.12, cup.bottom());
  body.lineTo(cup.left() + w * 0.12, cup.bottom());
  body.quadTo(cup.left(), cup.bottom(), cup.left(), cup.bottom() - w * 0.12);
  body.closeSubpath();
  painter.drawPath(body);
  // Angles are in sixteenths of a degree and a negative span runs clockwise, so this half circle
  // bulges right and opens towards the cup.
  painter.drawArc(QRectF(cup.right() - w * 0.1, cup.top() + w * 0.06, w * 0.26, w * 0.26), 90 * 16,
                  -180 * 16);
  painter.drawLine(QPointF(box.left() + w * 0.08, box.bottom() - w * 0.06),
                   QPointF(box.right() - w * 0.08, box.bottom() - w * 0.06));
  for (const double x : {0.3, 0.5}) {
    painter.drawLine(QPointF(box.left() + w * x, box.top() + w * 0.08),
                     QPointF(box.left() + w * x, box.top() + w * 0.2));
  }
}

// Draws a dot inside four corner brackets in `box`.
void drawFocusFrame(QPainter& painter, const QRectF& box, const QColor& colour) {
  const double w = box.width();
  QPen pen(colour, std::max(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF frame = box.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12);
  const double arm = w * 0.22;
  // The signs turn both arms inwards, with y growing downwards: the top right corner draws left
  // and down.
  for (const auto& [corner, dx, dy] :
       {std::tuple{frame.topLeft(), 1.0, 1.0}, std::tuple{frame.topRight(), -1.0, 1.0},
        std::tuple{frame.bottomLeft(), 1.0, -1.0}, std::tuple{frame.bottomRight(), -1.0, -1.0}}) {
    painter.drawLine(corner, corner + QPointF(dx * arm, 0));
    painter.drawLine(corner, corner + QPointF(0, dy * arm));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(box.center(), w * 0.13, w * 0.13);
}

}  // namespace

QString phaseBadgeLabel(SessionPhaseType phaseType, bool longBreak) {
  if (phaseType != SessionPhaseType::breakTime) return QStringLiteral("FOCUS Session");
  return longBreak ? QStringLiteral("LONG BREAK Phase") : QStringLiteral("BREAK Phase");
}

void paintPhaseBadgeShapes(QPainter& painter, const RingLayout& layout, SessionPhaseType phaseType,
                           const QColor& colour) {
  QColor fill = colour;
  // Set on a copy, so the icon below keeps the colour's own opacity.
  fill.setAlphaF(0.15f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(layout.badge, pillRadius, pillRadius);
  if (phaseType == SessionPhaseType::breakTime) {
    drawCup(painter, layout.badgeIcon, colour);
  } else {
    drawFocusFrame(painter, layout.badgeIcon, colour);
  }
}

void paintPhaseBadgeText(QPainter& painter, const RingLayout& layout, const QColor& colour) {
  // This must be the font the layout measured, because the text box is only as wide as the label
  // in it.
  painter.setFont(layout.badgeFont);
  painter.setPen(colour);
  painter.drawText(layout.badgeText, Qt::AlignVCenter | Qt::AlignLeft, layout.badgeLabel);
}

}  // namespace kestrow
