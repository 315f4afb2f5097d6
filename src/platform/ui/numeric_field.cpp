/*
 * A line edit for digits that paints its own outline or focus ring beneath the text QLineEdit
 * draws. Focus and pointer events update the ring's state first, then _showRing() hands the result
 * to the named box and repaints the field. Arrow keys and the wheel leave the text alone and
 * become stepRequested for the owner to act on.
 */
#include "platform/ui/numeric_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWheelEvent>

#include <cstdint>

#include "platform/ui/card.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr int horizontalPadding = 16;

}  // namespace

NumericField::NumericField(QWidget* parent) : QLineEdit(parent) {
  // The pattern also matches an empty text and sets no limit on length, so text() may be empty or
  // hold more digits than an int can.
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  setFrame(false);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setTextMargins(horizontalPadding, 0, horizontalPadding, 0);
  setInputMethodHints(Qt::ImhDigitsOnly);
  setFont(Theme::current().text.bodyLarge.font());
  _applyTheme();
  connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

void NumericField::setOutlined(bool outlined) {
  _outlined = outlined;
  update();
}

QSize NumericField::sizeHint() const {
  const QFontMetrics metrics(font());
  // Room for four digits and 8 pixels to spare: if "0000" is 36 wide, the hint is 32 + 36 + 8 =
  // 76.
  return {2 * horizontalPadding + metrics.horizontalAdvance(QStringLiteral("0000")) + 8, fieldHeight};
}

QSize NumericField::minimumSizeHint() const {
  return {2 * horizontalPadding + QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')), fieldHeight};
}

void NumericField::_applyTheme() {
  // QLineEdit draws its text, selection and cursor from the palette; keep it on the theme's roles.
  const ColourScheme& colours = Theme::current().colours;
  QPalette themed = palette();
  // Transparent, so that what paintEvent() draws before the line edit's own painting stays
  // visible.
  themed.setColor(QPalette::Base, Qt::transparent);
  themed.setColor(QPalette::Text, toQColor(colours.onSurface));
  themed.setColor(QPalette::Disabled, QPalette::Text,
                  material::withOpacity(toQColor(colours.onSurface), material::disabledContentOpacity));
  themed.setColor(QPalette::PlaceholderText, toQColor(colours.onSurfaceVariant));
  themed.setColor(QPalette::Highlight, toQColor(colours.primary));
  themed.setColor(QPalette::HighlightedText, toQColor(colours.onPrimary));
  if (themed != palette()) setPalette(themed);
}

bool NumericField::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Accepting the override makes Qt deliver the key here as an ordinary press, from which
      // QLineEdit emits returnPressed.
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void NumericField::showFocusRingOn(Card* box) {
  _ringBox = box;
  _showRing();
}

void NumericField::_showRing() {
  // The cast gives null once the box's Card part is destroyed, so a box part way through its
  // destruction is not called.
  if (auto* box = qobject_cast<Card*>(_ringBox.data())) box->setFocusRingShown(showsFocusRing());
  update();
}

void NumericField::focusInEvent(QFocusEvent* event) {
  _focusRing.focusIn(event->reason());
  QLineEdit::focusInEvent(event);
  _showRing();
  if (_selectAllOnFocus) {
    // After the press that brought the focus has placed the cursor.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
  }
  update();
  Q_EMIT focusChanged(true);
}

void NumericField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // When the focus has moved to another widget, hasFocus() is already false and the ring goes.
  // FocusRing keeps its own flag, so a window coming back to the front restores the ring as it
  // was.
  _showRing();
  Q_EMIT focusChanged(false);
}

void NumericField::keyPressEvent(QKeyEvent* event) {
  // Arrow keys can carry the keypad modifier, on a numeric keypad for one, and still count as
  // plain. With Shift, Ctrl or Alt they go to QLineEdit.
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && modifiers == Qt::NoModifier) {
    event->accept();
    Q_EMIT stepRequested(event->key() == Qt::Key_Up ? 1 : -1);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void NumericField::wheelEvent(QWheelEvent* event) {
  // A notch is 120; a touchpad reports a fraction of one at a time.
  constexpr int notch = 120;
  // Three reports of 50 add up to 50, 100, then 150, which gives one step and leaves 30. Division
  // truncates toward zero, so -150 gives -1 and leaves -30. The wider type keeps the sum from
  // overflowing.
  const std::int64_t turned = _wheelRemainder + std::int64_t{event->angleDelta().y()};
  const auto steps = static_cast<int>(turned / notch);
  _wheelRemainder = static_cast<int>(turned % notch);
  // Accepted even when no whole notch is reached, so the turn does not scroll a parent instead.
  event->accept();
  if (steps != 0) Q_EMIT stepRequested(steps);
}

void NumericField::mousePressEvent(QMouseEvent* event) {
  _focusRing.pointerPressed();
  _showRing();
  QLineEdit::mousePressEvent(event);
}

void NumericField::paintEvent(QPaintEvent* event) {
  if (_outlined) {
    const ColourScheme& colours = Theme::current().colours;
    QColor outline = toQColor(colours.outline);
    qreal width = 1;
    if (!isEnabled()) {
      outline = material::withOpacity(toQColor(colours.onSurface), material::disabledContainerOpacity);
    } else if (hasFocus()) {
      outline = toQColor(colours.primary);
      width = 2;
    } else if (underMouse()) {
      outline = toQColor(colours.onSurface);
    }
    // Ended before the line edit paints its text: a widget takes one painter at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, width));
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so moving the path in by half the width keeps the stroke inside
    // the widget: 0.5 for 1 pixel, 1 for 2.
    const qreal inset = width / 2;
    painter.drawPath(material::roundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius));
  } else if (showsFocusRing() && !_ringBox) {
    // A named box draws the ring itself; once it is destroyed _ringBox is null and the field draws
    // its own again.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    material::paintFocusRing(painter, material::roundedRect(rect(), radius),
                             toQColor(Theme::current().colours.primary));
  }
  QLineEdit::paintEvent(event);
}

}  // namespace kestrow::platform
