#include "features/timer/presentation/widgets/timer_controls.h"

#include <QHBoxLayout>

#include <algorithm>

#include "platform/ui/filled_button.h"
#include "platform/ui/outlined_button.h"

namespace kestrow {

TimerControls::TimerControls(TimerStatus status, std::function<void()> onPause, std::function<void()> onResume,
                             std::function<void()> onStop, QWidget* parent)
    : QWidget(parent),
      _status(status),
      _onPause(std::move(onPause)),
      _onResume(std::move(onResume)),
      _onStop(std::move(onStop)),
      _primary(new platform::FilledButton(QString(), QString(), this)),
      _stop(new platform::OutlinedButton(QStringLiteral("Stop session"), QStringLiteral("stop"), this)) {
  setObjectName("timerControls");
  _primary->setObjectName("primaryControl");
  _primary->setFillColour(QColor::fromRgba(focusBlue));
  _primary->setContentColour(Qt::black);
  _stop->setObjectName("stopControl");

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addStretch();
  row->addWidget(_primary);
  row->addWidget(_stop);
  row->addStretch();

  connect(_primary, &QAbstractButton::clicked, this, [this] {
    const auto& action = _status == TimerStatus::paused ? _onResume : _onPause;
    if (action) action();
  });
  connect(_stop, &QAbstractButton::clicked, this, [this] {
    if (_onStop) _onStop();
  });
  setStatus(status);
  // As wide as the wider of its two faces, so that Pause turning into Resume moves neither button.
  int widest = 0;
  for (const bool paused : {false, true}) {
    _primary->setLabel(paused ? resumeLabel : pauseLabel);
    widest = std::max(widest, _primary->sizeHint().width());
  }
  _primary->setMinimumWidth(widest);
  _showStatus();
}

QWidget* TimerControls::primaryControl() const { return _primary; }

void TimerControls::setStatus(TimerStatus status) {
  // Called on every tick of a running session; the buttons repaint only when their face changes.
  if (status == _status && !_primary->label().isEmpty()) return;
  _status = status;
  _showStatus();
}

void TimerControls::_showStatus() {
  const bool paused = _status == TimerStatus::paused;
  _primary->setLabel(paused ? resumeLabel : pauseLabel);
  _primary->setIconName(paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"));
}

}  // namespace kestrow
