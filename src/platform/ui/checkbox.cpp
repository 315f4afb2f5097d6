/*
 * Draws the checkbox and its label by hand on top of the button behaviour inherited from
 * ButtonBase, which supplies the checked state, clicks and focus. Setters that can change the
 * width also call updateGeometry, and the others only repaint. Painting goes from back to front:
 * state layer, box and mark, focus ring, then label, with unset colours and text style resolved
 * from the theme each time.
 */
#include "platform/ui/checkbox.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/material_paint.h"

namespace kestrow::platform {
namespace {

constexpr qreal boxRadius = 2;
constexpr qreal borderWidth = 2;
constexpr qreal checkWidth = 2;
// Space between the 40-pixel target and the label; the label ends flush with the widget.
constexpr int labelGap = 4;

}  // namespace

Checkbox::Checkbox(const QString& label, QWidget* parent) : ButtonBase(parent) {
  setCheckable(true);
  // With the Minimum policy a layout treats the size hint as the smallest width, so it makes room
  // for the whole label; the height stays at the target's 40 pixels.
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  setLabel(label);
}

void Checkbox::setLabel(const QString& label) {
  setText(label);
  // QAbstractButton holds the visible text, but the accessible name is separate and has to be kept
  // in step here.
  setAccessibleName(label);
  updateGeometry();
  update();
}

void Checkbox::setLabelStyle(std::optional<TextStyle> style) {
  _style = std::move(style);
  updateGeometry();
  update();
}

TextStyle Checkbox::_labelStyle() const { return _style.value_or(Theme::current().text.bodyLarge); }

void Checkbox::setFillColour(QColor colour) {
  _fillColour = colour;
  update();
}

QColor Checkbox::fillColour() const {
  return _fillColour.isValid() ? _fillColour : toQColor(Theme::current().colours.primary);
}

void Checkbox::setCheckColour(QColor colour) {
  _checkColour = colour;
  update();
}

QColor Checkbox::checkColour() const {
  return _checkColour.isValid() ? _checkColour : toQColor(Theme::current().colours.onPrimary);
}

QSize Checkbox::sizeHint() const {
  if (text().isEmpty()) return {target, target};
  const QFontMetrics metrics(_labelStyle().font());
  // This must add up to the label's left edge in paintEvent: a label 60 pixels wide gives 40 + 4 +
  // 60 = 104, leaving exactly 60 for the text.
  return {target + labelGap + metrics.horizontalAdvance(text()), target};
}

void Checkbox::paintEvent(QPaintEvent*) {
  const ColourScheme& colours = Theme::current().colours;
  const bool on = isChecked();
  const bool enabled = isEnabled();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  const QRectF targetArea(0, (height() - target) / 2.0, target, target);
  // At the hinted height the target's centre is (20, 20), so the box spans 11 to 29 both ways.
  const QRectF boxArea(targetArea.center() - QPointF(box / 2.0, box / 2.0), QSizeF(box, box));

  const QColor stateColour = on ? fillColour() : toQColor(colours.onSurface);
  material::paintStateLayer(painter, material::pill(targetArea), stateColour, stateOpacity());

  const QColor disabled =
      material::withOpacity(toQColor(colours.onSurface), material::disabledContentOpacity);
  if (on) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? fillColour() : disabled);
    painter.drawPath(material::roundedRect(boxArea, boxRadius));
    // The mark: a short stroke down to the lower left third, a long one up to the right.
    QPainterPath mark;
    mark.moveTo(boxArea.topLeft() + QPointF(4, 9.5));
    mark.lineTo(boxArea.topLeft() + QPointF(7.5, 13));
    mark.lineTo(boxArea.topLeft() + QPointF(14, 5.5));
    painter.setBrush(Qt::NoBrush);
    // A disabled mark takes the surface colour, so it looks cut out of the faded box.
    painter.setPen(QPen(enabled ? checkColour() : toQColor(colours.surface), checkWidth, Qt::SolidLine,
                        Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(mark);
  } else {
    // Insetting by half the border puts the stroke's outer edge on the 18-pixel box, so the
    // outlined and filled states are the same size.
    const qreal inset = borderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(enabled ? toQColor(colours.onSurfaceVariant) : disabled, borderWidth));
    painter.drawPath(material::roundedRect(boxArea.adjusted(inset, inset, -inset, -inset), boxRadius));
  }

  if (showsFocusRing()) {
    // Half the ring's width plus 2 leaves a 2-pixel gap between the box and the ring's inner edge;
    // the radius grows by the same offset to keep the corners concentric.
    const qreal offset = 2 + material::focusRingWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(toQColor(colours.secondary), material::focusRingWidth));
    painter.drawPath(
        material::roundedRect(boxArea.adjusted(-offset, -offset, offset, offset), boxRadius + offset));
  }

  if (!text().isEmpty()) {
    const TextStyle style = _labelStyle();
    painter.setFont(style.font());
    painter.setPen(enabled ? style.colour : disabled);
    const QRectF labelArea(targetArea.right() + labelGap, 0, width() - targetArea.right() - labelGap,
                           height());
    // A widget squeezed below its size hint shortens the label with an ellipsis instead of
    // clipping it.
    painter.drawText(
        labelArea, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, qRound(labelArea.width())));
  }
}

}  // namespace kestrow::platform
