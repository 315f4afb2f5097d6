#include "platform/ui/snack_bar.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "platform/ui/accessibility.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr qreal radius = 4;
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 14;
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr int actionGap = 8;  // between the text and the action, and the action and the end

}  // namespace

SnackBar::SnackBar(QWidget* parent) : QWidget(parent), _action(new OutlinedButton(QString(), QString(), this)) {
  installKitAccessibility();
  setObjectName(QStringLiteral("snackBar"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  _action->setObjectName(QStringLiteral("snackBarAction"));
  // A text button on the inverse surface: no outline, the inverse primary colour.
  _action->setOutlineColour(Qt::transparent);
  _action->setContentColour(toQColor(Theme::current().colours.inversePrimary));
  _action->hide();
  connect(_action, &QAbstractButton::clicked, this, &SnackBar::actionTriggered);
}

void SnackBar::setAction(const QString& label) {
  _action->setLabel(label);
  _action->setVisible(!label.isEmpty());
  // Only a bar with an action takes the pointer; one without still lets presses through to the page.
  setAttribute(Qt::WA_TransparentForMouseEvents, label.isEmpty());
  updateGeometry();
  update();
}

QString SnackBar::action() const { return _action->label(); }

QAbstractButton* SnackBar::actionButton() const { return _action; }

int SnackBar::_actionWidth() const {
  return _action->label().isEmpty() ? 0 : _action->sizeHint().width() + actionGap;
}

void SnackBar::resizeEvent(QResizeEvent*) {
  const QSize size = _action->sizeHint();
  _action->setGeometry(width() - shadowMargin - actionGap - size.width(), (height() - size.height()) / 2,
                       size.width(), size.height());
}

void SnackBar::setText(const QString& text) {
  _text = text;
  setAccessibleName(text);
  update();
}

QSize SnackBar::sizeFor(int availableWidth) const {
  const QFontMetrics metrics(Theme::current().text.bodyMedium.font());
  const int room = std::clamp(availableWidth - 2 * shadowMargin, 0, maximumWidth);
  const int wanted = metrics.horizontalAdvance(_text) + 2 * horizontalPadding + _actionWidth();
  const int width = std::min(room, std::max(wanted, minimumWidth));
  // Long messages wrap; the container grows with the lines, and one line keeps the standard height.
  const QRect textBounds = metrics.boundingRect(
      QRect(0, 0, std::max(1, width - 2 * horizontalPadding - _actionWidth()), 10000), textFlags, _text);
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
  for (int step = shadowMargin; step >= 1; --step) {
    painter.setBrush(material::withOpacity(shadow, 0.05));
    const QRectF spread = container.adjusted(-step * 0.8, -step * 0.4, step * 0.8, step);
    painter.drawPath(material::roundedRect(spread, radius + step));
  }

  painter.setBrush(toQColor(theme.colours.inverseSurface));
  painter.drawPath(material::roundedRect(container, radius));

  painter.setFont(theme.text.bodyMedium.font());
  painter.setPen(toQColor(theme.colours.inverseOnSurface));
  painter.drawText(container.adjusted(horizontalPadding, 0, -horizontalPadding - _actionWidth(), 0), textFlags,
                   _text);
}

}  // namespace kestrow::platform
