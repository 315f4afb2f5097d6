/*
 * Fills in what LabelledButton leaves to its variants, the enabled content colour and the
 * container, which here is only a line around the pill.
 */
#include "platform/ui/outlined_button.h"

#include <QPainter>

#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {

OutlinedButton::OutlinedButton(const QString& label, const QString& iconName, QWidget* parent)
    : LabelledButton(label, iconName, parent) {}

void OutlinedButton::setOutlineColour(QColor colour) {
  _outlineColour = colour;
  update();
}

QColor OutlinedButton::outlineColour() const {
  // Resolved on each call, so a button without a colour of its own follows the theme current at
  // that moment.
  return _outlineColour.isValid() ? _outlineColour : toQColor(Theme::current().colours.outline);
}

QColor OutlinedButton::defaultContentColour() const { return toQColor(Theme::current().colours.primary); }

void OutlinedButton::paintContainer(QPainter& painter, const QPainterPath& shape) const {
  // The disabled look also overrides a colour given to setOutlineColour().
  const QColor outline = isEnabled() ? outlineColour()
                                     : material::withOpacity(toQColor(Theme::current().colours.onSurface),
                                                             material::disabledContainerOpacity);
  // Half a pixel in, so the 1-pixel line covers whole pixels along the straight edges.
  const QRectF bounds = shape.boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(outline, 1));
  painter.setBrush(Qt::NoBrush);
  // Rebuilt from the inset bounds so that the radius shrinks too: a shape 40 high gives bounds 39
  // high and radius 19.5, still true half circles.
  painter.drawPath(material::pill(bounds));
}

}  // namespace kestrow::platform
