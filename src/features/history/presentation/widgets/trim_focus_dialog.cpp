/*
 * Puts a modal card over the host that takes a whole number from 0 to the minutes the phase ran
 * and hands it to a callback. `_chosen` is the one judge of the typed text: `_check` sets the
 * button and the hint by it whenever the text changes, and `_answer` asks it again before anything
 * is reported. Both buttons, Return and the scrim's `cancel` end in `_answer`, which takes the
 * dialog down, calls back if there is a number to give, and schedules the deletion.
 */
#include "features/history/presentation/widgets/trim_focus_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>

#include "platform/ui/card.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/numeric_field.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

// A field of digits longer than this is out of range whatever it says; read no further, so
// that the number always fits in 64 bits.
constexpr qsizetype longestMinutes = 9;

}  // namespace

// The pointer returned is not the caller's to delete: `_answer` schedules the deletion, so whoever
// keeps it longer than the dialog is open needs a guard such as QPointer.
TrimFocusDialog* TrimFocusDialog::ask(QWidget* host, const QString& phaseName, std::int64_t minutesRun,
                                      std::int64_t minutesNow, std::function<void(std::int64_t)> onTrim) {
  auto* dialog = new TrimFocusDialog(host, phaseName, minutesRun, minutesNow, std::move(onTrim));
  dialog->showOverHost();
  dialog->_field->setFocus(Qt::OtherFocusReason);
  // With the whole number selected, the first digit typed replaces it instead of being added to
  // it.
  dialog->_field->selectAll();
  return dialog;
}

// A negative `minutesRun` becomes 0, which keeps the lower bound of both clamps below from passing
// the upper one, as std::clamp requires. With 50 minutes run and 70 given as `minutesNow`, the
// field starts at 50.
TrimFocusDialog::TrimFocusDialog(QWidget* host, const QString& phaseName, std::int64_t minutesRun,
                                 std::int64_t minutesNow, std::function<void(std::int64_t)> onTrim)
    : platform::ModalScrim(host),
      _minutesRun(std::max<std::int64_t>(minutesRun, 0)),
      _onTrim(std::move(onTrim)) {
  setObjectName("trimFocusDialog");
  const auto& theme = platform::Theme::current();
  const QColor variant = platform::toQColor(theme.colours.onSurfaceVariant);
  platform::Card* const panel = card();
  panel->setObjectName("trimFocusCard");
  panel->setAccessibleName(QStringLiteral("Trim focus"));
  auto* items = new QVBoxLayout(panel);
  items->setContentsMargins(24, 24, 24, 24);
  items->setSpacing(16);
  auto* title = new platform::TextLabel(QStringLiteral("Trim focus"), panel);
  title->setObjectName("trimTitle");
  title->setTextStyle(theme.text.headlineSmall);
  items->addWidget(title);
  auto* body = new platform::TextLabel(
      QStringLiteral("%1 ran %2 min. How many of them were you at your desk? Only those count toward your totals "
                     "and your streak; the phase stays in the history as it ran.")
          .arg(phaseName)
          .arg(_minutesRun),
      panel);
  body->setObjectName("trimBody");
  body->setTextStyle(theme.text.bodyMedium.withColour(variant));
  body->setWordWrap(true);
  items->addWidget(body);
  _field = new platform::NumericField(panel);
  _field->setObjectName("trimMinutes");
  _field->setAccessibleName(QStringLiteral("Minutes that count, 0 to %1").arg(_minutesRun));
  _field->setText(QString::number(std::clamp<std::int64_t>(minutesNow, 0, _minutesRun)));
  _field->setSelectAllOnFocus(true);
  items->addWidget(_field);
  _hint = new platform::TextLabel(QString(), panel);
  _hint->setObjectName("trimHint");
  _hint->setTextStyle(theme.text.bodyMedium.withColour(variant));
  _hint->setWordWrap(true);
  items->addWidget(_hint);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  _cancel = new platform::OutlinedButton(QStringLiteral("Cancel"), QString(), panel);
  _cancel->setObjectName("cancelButton");
  actions->addWidget(_cancel);
  _trim = new platform::FilledButton(QStringLiteral("Trim"), QString(), panel);
  _trim->setObjectName("trimButton");
  actions->addWidget(_trim);
  items->addLayout(actions);

  connect(_cancel, &QAbstractButton::clicked, this, [this] { _answer(false); });
  connect(_trim, &QAbstractButton::clicked, this, [this] { _answer(true); });
  connect(_field, &QLineEdit::textChanged, this, [this] { _check(); });
  connect(_field, &QLineEdit::returnPressed, this, [this] { _answer(true); });
  // Text that `_chosen` refuses counts as 0 here: with 50 minutes run, a step of 1 from "70" or
  // from an empty field gives 1, while the same step from 50 stays at 50. Setting the text runs
  // `_check` through textChanged.
  connect(_field, &platform::NumericField::stepRequested, this, [this](int steps) {
    const std::int64_t from = _chosen().value_or(0);
    _field->setText(QString::number(std::clamp<std::int64_t>(from + steps, 0, _minutesRun)));
  });
  // The field was filled before textChanged was connected, so the button and the hint get their
  // first state here.
  _check();
}

std::optional<std::int64_t> TrimFocusDialog::_chosen() const {
  const QString text = _field->text().trimmed();
  // An empty field is no answer, not 0. The length is taken after trimming and counts leading
  // zeros, so ten characters are refused even when they spell a small number.
  if (text.isEmpty() || text.size() > longestMinutes) return std::nullopt;
  bool ok = false;
  const qlonglong minutes = text.toLongLong(&ok);
  if (!ok || minutes < 0 || minutes > _minutesRun) return std::nullopt;
  return minutes;
}

void TrimFocusDialog::_check() {
  const bool fits = _chosen().has_value();
  _trim->setEnabled(fits);
  _hint->setText(fits ? QStringLiteral("0 to %1 minutes; %1 counts all of it again.").arg(_minutesRun)
                      : QStringLiteral("Type 0 to %1: the phase ran no longer than that.").arg(_minutesRun));
  _hint->setAccessibleName(_hint->text());
}

void TrimFocusDialog::_answer(bool trim) {
  if (!isVisible()) return;
  const auto minutes = _chosen();
  // Return comes here even while Trim is disabled, so a number out of range is refused once more
  // and the dialog stays open.
  if (trim && !minutes) return;
  withdraw();
  if (trim && _onTrim) _onTrim(*minutes);
  // The call usually comes from a signal of one of the dialog's own children; deleting at once
  // would destroy the sender while it is still emitting.
  deleteLater();
}

bool TrimFocusDialog::focusNextPrevChild(bool next) {
  // The keyboard stays in the dialog: the field, Cancel and Trim (while it can be pressed), in turn.
  std::array<QWidget*, 3> order{_field, _cancel, _trim};
  // Trim stands last in `order`, so a count of 2 leaves it out while it is disabled.
  const std::size_t count = _trim->isEnabled() ? 3 : 2;
  std::size_t at = 0;
  while (at < count && !order[at]->hasFocus()) ++at;
  // When none of the counted widgets has the focus, it goes to the field. Going back adds `count -
  // 1` rather than taking 1 away, as the index is unsigned: from the field with three widgets, (0
  // + 2) % 3 is 2, Trim.
  const std::size_t to = at >= count ? 0 : (next ? at + 1 : at + count - 1) % count;
  order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace kestrow
