#include "features/timer/presentation/widgets/stop_alarm_control.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>

#include "core/services/audio_service.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/focus_handover.h"

namespace kestrow {

StopAlarmControl::StopAlarmControl(QWidget* parent)
    : QWidget(parent), _button(new platform::FilledButton(label, QStringLiteral("alarm_off"), this)) {
  setObjectName("stopAlarmControl");
  _button->setObjectName("stopAlarmButton");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  row->addWidget(_button);
  row->addStretch();
  connect(_button, &QAbstractButton::clicked, this, &StopAlarmControl::_stop);

  // A key of the control, so it works only while the control shows, whatever has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setAutoRepeat(false);
  connect(escape, &QShortcut::activated, _button, &QAbstractButton::click);
  hide();
}

void StopAlarmControl::watch(std::shared_ptr<AudioService> bell) {
  if (_bell || !bell) return;
  _bell = std::move(bell);
  QPointer<StopAlarmControl> self = this;
  // The service outlives every page; the watch ends with this control.
  _watch = _bell->watchRinging([self](bool) {
    if (self) self->_update();
  });
  _update();
}

void StopAlarmControl::setOffered(bool offered) {
  _offered = offered;
  _update();
}

void StopAlarmControl::setSuccessor(std::function<QWidget*()> successor) { _successor = std::move(successor); }

void StopAlarmControl::_update() {
  const bool show = _offered && _bell && _bell->isRinging();
  if (show != isHidden()) return;
  if (!show && _successor) platform::handFocusOver(this, _successor());
  setVisible(show);
}

void StopAlarmControl::_stop() {
  if (!_bell) return;
  // Not awaited: the stop never fails, and the control goes once the bell reports it silent.
  [[maybe_unused]] auto stopping = _bell->stopSound();
}

}  // namespace kestrow
