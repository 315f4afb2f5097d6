/*
 * Paints a rounded rectangle behind a widget's content: setters store a value and schedule a
 * repaint, and paintEvent resolves unset colours against the current theme.
 */
#include "platform/ui/card.h"

#include <QPainter>

#include "platform/ui/accessibility.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {

Card::Card(QWidget* parent) : QWidget(parent) { installKitAccessibility(); }

void Card::setColour(QColor colour) {
  _colour = colour;
  update();
}

// The fallback is looked up on each call rather than stored, so a later repaint uses whatever
// theme is then current.
QColor Card::colour() const { return _colour.isValid() ? _colour : Theme::current().cardColour; }

void Card::setOutlined(bool outlined) {
  _outlined = outlined;
  update();
}

void Card::setOutlineColour(QColor colour) {
  _outlineColour = colour;
  update();
}

QColor Card::outlineColour() const {
  return _outlineColour.isValid() ? _outlineColour : toQColor(Theme::current().colours.outlineVariant);
}

void Card::setRadius(qreal radius) {
  _radius = radius;
  update();
}

void Card::setFocusRingShown(bool shown) {
  if (_focusRingShown == shown) return;
  _focusRingShown = shown;
  update();
}

void Card::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 1-pixel pen straddles its path, so the half-pixel inset keeps the stroke inside the widget:
  // at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(_outlined ? QPen(outlineColour(), 1) : QPen(Qt::NoPen));
  painter.setBrush(colour());
  painter.drawPath(material::roundedRect(_outlined ? area : QRectF(rect()), _radius));
  // Drawn last so that the fill cannot cover the ring.
  if (_focusRingShown) {
    material::paintFocusRing(painter, material::roundedRect(rect(), _radius), toQColor(Theme::current().colours.primary));
  }
}

}  // namespace kestrow::platform
