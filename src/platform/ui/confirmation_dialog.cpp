/*
 * Builds a two-action question on a modal scrim and sends every way of answering it through one
 * function. ask() constructs the dialog, shows it and then focuses cancel; both buttons and the
 * cancel() override end in _answer(), which withdraws the dialog, runs the callback only on
 * confirmation and schedules deletion. A pointer kept from ask() must not be used after that
 * deletion.
 */
#include "platform/ui/confirmation_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/card.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow::platform {

ConfirmationDialog* ConfirmationDialog::ask(QWidget* host, const Texts& texts,
                                            std::function<void()> onConfirm) {
  auto* dialog = new ConfirmationDialog(host, texts, std::move(onConfirm));
  dialog->showOverHost();
  // Moved by the program: the ring shows when the question came from the keyboard.
  dialog->_cancel->setFocus(Qt::OtherFocusReason);
  return dialog;
}

ConfirmationDialog::ConfirmationDialog(QWidget* host, const Texts& texts, std::function<void()> onConfirm)
    : ModalScrim(host), _onConfirm(std::move(onConfirm)) {
  setObjectName("confirmationDialog");
  const auto& theme = Theme::current();
  Card* const panel = card();
  panel->setObjectName("confirmationCard");
  panel->setAccessibleName(texts.title);
  auto* items = new QVBoxLayout(panel);
  items->setContentsMargins(24, 24, 24, 24);
  items->setSpacing(16);
  auto* title = new TextLabel(texts.title, panel);
  title->setObjectName("confirmationTitle");
  title->setTextStyle(theme.text.headlineSmall);
  title->setWordWrap(true);
  items->addWidget(title);
  auto* body = new TextLabel(texts.body, panel);
  body->setObjectName("confirmationBody");
  body->setTextStyle(theme.text.bodyMedium.withColour(toQColor(theme.colours.onSurfaceVariant)));
  body->setWordWrap(true);
  items->addWidget(body);
  items->addSpacing(8);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  _cancel = new OutlinedButton(texts.cancel, QString(), panel);
  _cancel->setObjectName("cancelButton");
  actions->addWidget(_cancel);
  // The action deletes: drawn in the error colours, as Material asks of a destructive action.
  auto* confirm = new FilledButton(texts.confirm, QString(), panel);
  confirm->setObjectName("confirmButton");
  confirm->setFillColour(toQColor(theme.colours.error));
  confirm->setContentColour(toQColor(theme.colours.onError));
  // The colours are set through the local pointer first, since the member is a plain
  // QAbstractButton without those setters.
  _confirm = confirm;
  actions->addWidget(_confirm);
  items->addLayout(actions);

  connect(_cancel, &QAbstractButton::clicked, this, [this] { _answer(false); });
  connect(_confirm, &QAbstractButton::clicked, this, [this] { _answer(true); });
}

void ConfirmationDialog::_answer(bool confirmed) {
  // An answer that comes while the dialog is not visible is dropped before it can reach the
  // callback.
  if (!isVisible()) return;
  withdraw();
  if (confirmed && _onConfirm) _onConfirm();
  // Deferred because this can run inside a button's clicked signal, where deleting at once would
  // destroy the sender mid-emission.
  deleteLater();
}

// With cancel focused the move goes to confirm; with confirm or neither focused it goes to cancel.
// Returning true tells Qt the move is done, so focus does not travel on.
bool ConfirmationDialog::focusNextPrevChild(bool) {
  // Two actions: Tab and Shift+Tab both go to the other one.
  (_cancel->hasFocus() ? _confirm : _cancel)->setFocus(Qt::TabFocusReason);
  return true;
}

}  // namespace kestrow::platform
