/*
 * Gives a labelled button its solid container and default content colour; the base class calls
 * paintContainer() before it draws the icon and label on top.
 */
#include "platform/ui/filled_button.h"

#include <QPainter>

#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {

FilledButton::FilledButton(const QString& label, const QString& iconName, QWidget* parent)
    : LabelledButton(label, iconName, parent) {}

void FilledButton::setFillColour(QColor colour) {
  _fillColour = colour;
  update();
}

QColor FilledButton::fillColour() const {
  // Read from the theme at each call, so an unset fill follows whichever theme is current.
  return _fillColour.isValid() ? _fillColour : toQColor(Theme::current().colours.primary);
}

QColor FilledButton::defaultContentColour() const { return toQColor(Theme::current().colours.onPrimary); }

void FilledButton::paintContainer(QPainter& painter, const QPainterPath& shape) const {
  // When disabled, a fill set by the screen is ignored too.
  const QColor fill = isEnabled() ? fillColour()
                                  : material::withOpacity(toQColor(Theme::current().colours.onSurface),
                                                          material::disabledContainerOpacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(shape);
}

}  // namespace kestrow::platform
