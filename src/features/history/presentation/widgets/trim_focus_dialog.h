#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ui/modal_scrim.h"

class QAbstractButton;

namespace kestrow {

namespace platform {
class NumericField;
class TextLabel;
}  // namespace platform

// Asks how many minutes of a focus phase count, 0 to the whole minutes it ran, over the page as
// the kit's dialogs stand: a scrim over all of `host` and a card in its middle with the minutes
// field and two actions. The field starts with the minutes that count now, selected, and has the
// focus; Up and Down (and the wheel) step it by a minute, Return or "Trim" answers, Escape or
// "Cancel" leaves everything as it was. A number beyond what the phase ran is said under the field
// and not taken. It deletes itself once answered, or with its host.
class TrimFocusDialog final : public platform::ModalScrim {
  Q_OBJECT

 public:
  // `minutesRun` is what the phase ran, in whole minutes; `minutesNow` what counts now.
  // `onTrim` is called once with the minutes chosen.
  static TrimFocusDialog* ask(QWidget* host, const QString& phaseName, std::int64_t minutesRun,
                              std::int64_t minutesNow, std::function<void(std::int64_t minutes)> onTrim);

  platform::NumericField* field() const { return _field; }
  QAbstractButton* trimButton() const { return _trim; }
  QAbstractButton* cancelButton() const { return _cancel; }

 protected:
  void cancel() override { _answer(false); }
  bool focusNextPrevChild(bool next) override;

 private:
  TrimFocusDialog(QWidget* host, const QString& phaseName, std::int64_t minutesRun, std::int64_t minutesNow,
                  std::function<void(std::int64_t)> onTrim);
  // The minutes typed, when they are within 0 to minutesRun.
  std::optional<std::int64_t> _chosen() const;
  void _check();
  void _answer(bool trim);

  std::int64_t _minutesRun;
  std::function<void(std::int64_t)> _onTrim;
  platform::NumericField* _field;
  platform::TextLabel* _hint;
  QAbstractButton* _cancel;
  QAbstractButton* _trim;
};

}  // namespace kestrow
