#include "platform/ui/confirmation_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/card.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

constexpr qreal scrimOpacity = 0.32;
constexpr int cardMargin = 24;

}  // namespace

ConfirmationDialog* ConfirmationDialog::ask(QWidget* host, const Texts& texts,
                                            std::function<void()> onConfirm) {
  auto* dialog = new ConfirmationDialog(host, texts, std::move(onConfirm));
  dialog->setGeometry(host->rect());
  dialog->show();
  dialog->raise();
  // Moved by the program: the ring shows when the question came from the keyboard.
  dialog->_cancel->setFocus(Qt::OtherFocusReason);
  return dialog;
}

ConfirmationDialog::ConfirmationDialog(QWidget* host, const Texts& texts, std::function<void()> onConfirm)
    : QWidget(host),
      _onConfirm(std::move(onConfirm)),
      _card(new Card(this)),
      _focusBefore(QApplication::focusWidget()) {
  setObjectName("confirmationDialog");
  const auto& theme = Theme::current();
  _card->setObjectName("confirmationCard");
  _card->setRadius(28);
  _card->setColour(toQColor(theme.colours.surfaceContainerHigh));
  _card->setAccessibleName(texts.title);
  auto* items = new QVBoxLayout(_card);
  items->setContentsMargins(24, 24, 24, 24);
  items->setSpacing(16);
  auto* title = new TextLabel(texts.title, _card);
  title->setObjectName("confirmationTitle");
  title->setTextStyle(theme.text.headlineSmall);
  title->setWordWrap(true);
  items->addWidget(title);
  auto* body = new TextLabel(texts.body, _card);
  body->setObjectName("confirmationBody");
  body->setTextStyle(theme.text.bodyMedium.withColour(toQColor(theme.colours.onSurfaceVariant)));
  body->setWordWrap(true);
  items->addWidget(body);
  items->addSpacing(8);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  _cancel = new OutlinedButton(texts.cancel, QString(), _card);
  _cancel->setObjectName("cancelButton");
  actions->addWidget(_cancel);
  // The action deletes: drawn in the error colours, as Material asks of a destructive action.
  auto* confirm = new FilledButton(texts.confirm, QString(), _card);
  confirm->setObjectName("confirmButton");
  confirm->setFillColour(toQColor(theme.colours.error));
  confirm->setContentColour(toQColor(theme.colours.onError));
  _confirm = confirm;
  actions->addWidget(_confirm);
  items->addLayout(actions);

  connect(_cancel, &QAbstractButton::clicked, this, [this] { _answer(false); });
  connect(_confirm, &QAbstractButton::clicked, this, [this] { _answer(true); });
  // Follows the host's size for as long as it shows.
  host->installEventFilter(this);
}

void ConfirmationDialog::_answer(bool confirmed) {
  if (!isVisible()) return;
  hide();
  // The focus goes back where it was before the question, not to whatever Qt picks next.
  if (_focusBefore) _focusBefore->setFocus(Qt::OtherFocusReason);
  if (confirmed && _onConfirm) _onConfirm();
  deleteLater();
}

bool ConfirmationDialog::event(QEvent* event) {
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

bool ConfirmationDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ConfirmationDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    _answer(false);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ConfirmationDialog::focusNextPrevChild(bool) {
  // Two actions: Tab and Shift+Tab both go to the other one.
  (_cancel->hasFocus() ? _confirm : _cancel)->setFocus(Qt::TabFocusReason);
  return true;
}

void ConfirmationDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), material::withOpacity(toQColor(Theme::current().colours.scrim), scrimOpacity));
}

void ConfirmationDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void ConfirmationDialog::_place() {
  const int cardWidth = std::min(maximumCardWidth, std::max(0, width() - 2 * cardMargin));
  // The wrapped texts' height at that width, when the layout can tell it.
  const int wanted = _card->heightForWidth(cardWidth);
  const int cardHeight =
      std::min(wanted > 0 ? wanted : _card->sizeHint().height(), std::max(0, height() - 2 * cardMargin));
  _card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

}  // namespace kestrow::platform
