/*
 * Paints a round button in layers, the state layer first, then the focus ring, then an icon or a
 * short text, all from one colour. Theme colours are looked up at each paint, and the accessible
 * name follows the tooltip through event().
 */
#include "platform/ui/icon_button.h"

#include <QEvent>
#include <QPainter>

#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {

IconButton::IconButton(const QString& iconName, const QString& tooltip, QWidget* parent)
    : ButtonBase(parent), _iconName(iconName) {
  setIconSize(QSize(iconPixels, iconPixels));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setToolTip(tooltip);  // which names the button too, in event()
}

void IconButton::setIconName(const QString& iconName) {
  _iconName = iconName;
  update();
}

void IconButton::setIconColour(QColor colour) {
  _iconColour = colour;
  update();
}

QColor IconButton::iconColour() const {
  return _iconColour.isValid() ? _iconColour : toQColor(Theme::current().colours.onSurfaceVariant);
}

bool IconButton::event(QEvent* event) {
  // Screens set the tooltip after construction too; the accessible name follows it, unless a
  // screen has named the button otherwise (the tooltip may say by how much, the name what).
  if (event->type() == QEvent::ToolTipChange && accessibleName() == _tooltipName) {
    // Remembering the tooltip last copied tells a name that follows from one a screen has set.
    // Both start empty, so a first tooltip "Mute" is copied; after setAccessibleName("Sound") the
    // two differ and later tooltips leave the name alone.
    _tooltipName = toolTip();
    setAccessibleName(_tooltipName);
  }
  return ButtonBase::event(event);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The circle shrinks to fit but never grows past the diameter: at 60 by 32 the side is 32 and
  // the circle starts at x 14, y 0.
  const qreal side = std::min({width(), height(), diameter});
  const QRectF circle(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
  const QPainterPath shape = material::pill(circle);

  // Disabled, the button ignores even a colour a screen has set.
  const QColor colour = isEnabled() ? iconColour()
                                    : material::withOpacity(toQColor(Theme::current().colours.onSurface),
                                                            material::disabledContentOpacity);
  material::paintStateLayer(painter, shape, colour, stateOpacity());
  if (showsFocusRing()) material::paintFocusRing(painter, shape, colour);
  if (_iconName.isEmpty() && !text().isEmpty()) {
    painter.setFont(Theme::current().text.labelLarge.font());
    painter.setPen(colour);
    painter.drawText(circle, Qt::AlignCenter, text());
    return;
  }
  material::paintIcon(painter, circle, _iconName, iconSize().height(), colour);
}

}  // namespace kestrow::platform
