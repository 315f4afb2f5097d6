/*
 * Lays out and paints a button with a label and an optional leading icon, leaving the container
 * and the default content colour to subclasses. sizeHint() and paintEvent() measure with the same
 * theme font and paddings, so a button given its hinted width shows its whole label. Painting goes
 * from back to front: container, state layer, focus ring, then icon and text.
 */
#include "platform/ui/labelled_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

// Horizontal padding: 24 on both sides, 16 before a leading icon, 8 between icon and label.
constexpr int sidePadding = 24;
constexpr int iconSidePadding = 16;
constexpr int iconGap = 8;

}  // namespace

LabelledButton::LabelledButton(const QString& label, const QString& iconName, QWidget* parent)
    : ButtonBase(parent), _iconName(iconName) {
  setIconSize(QSize(iconPixels, iconPixels));
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  setLabel(label);
}

void LabelledButton::setLabel(const QString& label) {
  // setText() repaints by itself, so no update() is needed here. The next line replaces an
  // accessible name set separately.
  setText(label);
  setAccessibleName(label);
  updateGeometry();
}

void LabelledButton::setIconName(const QString& iconName) {
  _iconName = iconName;
  updateGeometry();
  update();
}

void LabelledButton::setContentColour(QColor colour) {
  _contentColour = colour;
  update();
}

QColor LabelledButton::contentColour() const {
  return _contentColour.isValid() ? _contentColour : defaultContentColour();
}

QSize LabelledButton::sizeHint() const {
  const QFontMetricsF metrics(Theme::current().text.labelLarge.font());
  // Rounded up so the label never loses a fraction of a pixel: without an icon, an advance of 60.3
  // gives 24 + 61 + 24 = 109.
  int width = sidePadding + qCeil(metrics.horizontalAdvance(text()));
  width += _iconName.isEmpty() ? sidePadding : iconSidePadding + iconPixels + iconGap;
  return {width, containerHeight};
}

// Matters once a screen sets a shrinkable size policy; under the constructor's Minimum policy a
// layout keeps the full sizeHint() width.
QSize LabelledButton::minimumSizeHint() const { return {containerHeight, containerHeight}; }

void LabelledButton::paintEvent(QPaintEvent*) {
  const Theme& theme = Theme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // A widget taller than the container gets it centred vertically, not stretched.
  const QRectF area(0, (height() - containerHeight) / 2.0, width(), containerHeight);
  const QPainterPath shape = material::pill(area);
  paintContainer(painter, shape);

  const QColor content = isEnabled() ? contentColour()
                                     : material::withOpacity(toQColor(theme.colours.onSurface),
                                                             material::disabledContentOpacity);
  material::paintStateLayer(painter, shape, content, stateOpacity());
  if (showsFocusRing()) material::paintFocusRing(painter, shape, content);

  // The icon and label are centred together; a label too long for the width is elided.
  const QFont font = theme.text.labelLarge.font();
  const QFontMetricsF metrics(font);
  const int iconRoom = _iconName.isEmpty() ? 0 : iconPixels + iconGap;
  const int leftPadding = _iconName.isEmpty() ? sidePadding : iconSidePadding;
  const qreal available = std::max(0, width() - leftPadding - sidePadding - iconRoom);
  // Elided only when it really does not fit: eliding compares laid-out widths, which can exceed
  // the measured advance by a fraction of a pixel.
  const QString shown = metrics.horizontalAdvance(text()) <= available + 1
                            ? text()
                            : metrics.elidedText(text(), Qt::ElideRight, available);
  const qreal contentWidth = iconRoom + metrics.horizontalAdvance(shown);
  // A 60-pixel label without an icon in a 200-pixel button starts at 70. The lower bound keeps the
  // content from starting left of the padding when the button is too narrow.
  qreal x = std::max<qreal>(leftPadding, (width() - contentWidth) / 2.0);
  if (!_iconName.isEmpty()) {
    material::paintIcon(painter, QRectF(x, area.center().y() - iconPixels / 2.0, iconPixels, iconPixels),
                        _iconName, iconPixels, content);
    x += iconRoom;
  }
  painter.setFont(font);
  painter.setPen(content);
  // The extra pixel matches the tolerance in the eliding test; without it, a label let through by
  // that test could be clipped.
  painter.drawText(QRectF(x, area.top(), available + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shown);
}

}  // namespace kestrow::platform
