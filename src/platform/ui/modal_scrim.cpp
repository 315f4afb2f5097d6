#include "platform/ui/modal_scrim.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "platform/ui/card.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr qreal scrimOpacity = 0.32;
constexpr int cardMargin = 24;

}  // namespace

ModalScrim::ModalScrim(QWidget* host)
    : QWidget(host), _card(new Card(this)), _focusBefore(QApplication::focusWidget()) {
  _card->setRadius(28);
  _card->setColour(toQColor(Theme::current().colours.surfaceContainerHigh));
  // Follows the host's size for as long as it shows.
  host->installEventFilter(this);
}

void ModalScrim::showOverHost() {
  setGeometry(parentWidget()->rect());
  show();
  raise();
}

void ModalScrim::withdraw() {
  hide();
  // The focus goes back where it was before the dialog, not to whatever Qt picks next.
  if (_focusBefore) _focusBefore->setFocus(Qt::OtherFocusReason);
}

bool ModalScrim::event(QEvent* event) {
  // Escape is the dialog's while it shows, never the page's "back" underneath.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  // Presses and scrolls on the scrim stop here rather than pass on to the page under it.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

bool ModalScrim::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ModalScrim::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ModalScrim::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), material::withOpacity(toQColor(Theme::current().colours.scrim), scrimOpacity));
}

void ModalScrim::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void ModalScrim::_place() {
  const int cardWidth = std::min(maximumCardWidth, std::max(0, width() - 2 * cardMargin));
  // The wrapped texts' height at that width, when the layout can tell it.
  const int wanted = _card->heightForWidth(cardWidth);
  const int cardHeight =
      std::min(wanted > 0 ? wanted : _card->sizeHint().height(), std::max(0, height() - 2 * cardMargin));
  _card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

}  // namespace kestrow::platform
