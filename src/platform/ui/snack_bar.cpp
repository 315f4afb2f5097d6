/*
 * Measures and paints one message. sizeFor() works out the widget's size, shadow margin included,
 * and paintEvent() takes the same margin off again to find the container. Neither setText() nor
 * painting resizes the widget, so its owner must set the text first, then ask for the size and
 * apply it.
 */
#include "platform/ui/snack_bar.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "platform/ui/accessibility.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr qreal radius = 4;
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 14;
// Shared by measuring and drawing, as are the font and the padding, so the text wraps on screen
// just as it was measured.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

SnackBar::SnackBar(QWidget* parent) : QWidget(parent) {
  installKitAccessibility();
  setObjectName(QStringLiteral("snackBar"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void SnackBar::setText(const QString& text) {
  _text = text;
  setAccessibleName(text);
  update();
}

QSize SnackBar::sizeFor(int availableWidth) const {
  const QFontMetrics metrics(Theme::current().text.bodyMedium.font());
  const int room = std::clamp(availableWidth - 2 * shadowMargin, 0, maximumWidth);
  const int wanted = metrics.horizontalAdvance(_text) + 2 * horizontalPadding;
  // The free room wins over the minimum. With 1000 pixels free, a text 200 wide wants 232 and gets
  // 344, so the widget is 356 wide; with 300 free the container is only 288.
  const int width = std::min(room, std::max(wanted, minimumWidth));
  // Long messages wrap; the container grows with the lines, and one line keeps the standard height.
  const QRect textBounds =
      metrics.boundingRect(QRect(0, 0, std::max(1, width - 2 * horizontalPadding), 10000), textFlags, _text);
  // Text 20 pixels high gives exactly 48, and 40 gives 68.
  const int height = std::max(singleLineHeight, textBounds.height() + 2 * verticalPadding);
  return {width + 2 * shadowMargin, height + 2 * shadowMargin};
}

void SnackBar::paintEvent(QPaintEvent*) {
  const Theme& theme = Theme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF container = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);

  // Elevation: a few widening, fading outlines a little below the container stand in for a blurred
  // shadow without an off-screen pass.
  painter.setPen(Qt::NoPen);
  const QColor shadow = toQColor(theme.colours.shadow);
  // The layers overlap, so the shadow is darkest by the container, where six layers of 5% add up
  // to about 26% of an opaque colour. The widest reaches 4.8 pixels sideways, 2.4 up and 6 down,
  // which just fits shadowMargin.
  for (int step = shadowMargin; step >= 1; --step) {
    painter.setBrush(material::withOpacity(shadow, 0.05));
    const QRectF spread = container.adjusted(-step * 0.8, -step * 0.4, step * 0.8, step);
    painter.drawPath(material::roundedRect(spread, radius + step));
  }

  painter.setBrush(toQColor(theme.colours.inverseSurface));
  painter.drawPath(material::roundedRect(container, radius));

  painter.setFont(theme.text.bodyMedium.font());
  painter.setPen(toQColor(theme.colours.inverseOnSurface));
  painter.drawText(container.adjusted(horizontalPadding, 0, -horizontalPadding, 0), textFlags, _text);
}

}  // namespace kestrow::platform
