#pragma once

#include <QString>

#include <functional>

#include "platform/ui/modal_scrim.h"

class QAbstractButton;

namespace kestrow::platform {

// A Material basic dialog over a page: a scrim over the whole of `host`, and in its middle a card
// with a title, a supporting text and two actions. It asks before something that cannot be undone.
//
// While it shows, the keyboard stays in it (Tab cycles its two actions), Escape cancels, and
// presses on the scrim do nothing: the page under it waits for the answer. Cancel starts focused,
// so a stray Return or Space never confirms. It deletes itself once answered, or with its host.
class ConfirmationDialog final : public ModalScrim {
  Q_OBJECT

 public:
  struct Texts {
    QString title;    // "Clear history?"
    QString body;     // what will happen
    QString confirm;  // the action's own name, "Clear history"
    QString cancel = QStringLiteral("Cancel");
  };

  // Shows the dialog over `host`; `onConfirm` is called once if the user confirms.
  static ConfirmationDialog* ask(QWidget* host, const Texts& texts, std::function<void()> onConfirm);

  QAbstractButton* confirmButton() const { return _confirm; }
  QAbstractButton* cancelButton() const { return _cancel; }

 protected:
  void cancel() override { _answer(false); }
  bool focusNextPrevChild(bool next) override;

 private:
  ConfirmationDialog(QWidget* host, const Texts& texts, std::function<void()> onConfirm);
  void _answer(bool confirmed);

  std::function<void()> _onConfirm;
  QAbstractButton* _cancel;
  QAbstractButton* _confirm;
};

}  // namespace kestrow::platform
