#include "features/timer/presentation/widgets/timer_controls.h"

#include <QHBoxLayout>

#include <algorithm>

#include "features/timer/presentation/steering/session_steering.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/outlined_button.h"

namespace kestrow {
namespace {

// "+5" in the button, "+5 min" in its tooltip, "Add 5 minutes" read out.
platform::IconButton* extendButton(std::int64_t minutes, const char* objectName, QWidget* parent) {
  auto* button = new platform::IconButton(QString(), extendLabel(minutes), parent);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setText(QStringLiteral("+%1").arg(minutes));
  button->setAccessibleName(minutes == 1 ? QStringLiteral("Add 1 minute")
                                         : QStringLiteral("Add %1 minutes").arg(minutes));
  return button;
}

}  // namespace

TimerControls::TimerControls(TimerStatus status, std::function<void()> onPause, std::function<void()> onResume,
                             std::function<void()> onStop, QWidget* parent)
    : QWidget(parent),
      _status(status),
      _onPause(std::move(onPause)),
      _onResume(std::move(onResume)),
      _onStop(std::move(onStop)),
      _leftEnd(new QWidget(this)),
      _rightEnd(new QWidget(this)),
      // Made in reading order, which is the Tab order: skip, the session's two, then the extensions.
      _skip(new platform::IconButton(QStringLiteral("skip_next"), QString(), _leftEnd)),
      _extendShort(extendButton(shortExtensionMinutes, "extendShortControl", _rightEnd)),
      _extendLong(extendButton(longExtensionMinutes, "extendLongControl", _rightEnd)),
      _primary(new platform::FilledButton(QString(), QString(), this)),
      _stop(new platform::OutlinedButton(QStringLiteral("Stop session"), QStringLiteral("stop"), this)) {
  setObjectName("timerControls");
  _primary->setObjectName("primaryControl");
  _primary->setFillColour(QColor::fromRgba(focusBlue));
  _primary->setContentColour(Qt::black);
  _stop->setObjectName("stopControl");
  _skip->setObjectName("skipControl");
  _leftEnd->setObjectName("skipEnd");
  _rightEnd->setObjectName("extendEnd");

  auto* left = new QHBoxLayout(_leftEnd);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(_skip);
  left->addStretch();
  auto* right = new QHBoxLayout(_rightEnd);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(4);
  right->addStretch();
  right->addWidget(_extendShort);
  right->addWidget(_extendLong);
  // Both ends as wide as the wider, so that the row's middle stays where it is without them.
  const int endWidth = std::max(_skip->sizeHint().width(), _extendShort->sizeHint().width() +
                                                               right->spacing() + _extendLong->sizeHint().width());
  // Without a steering they take no room at all: the row is as it ever was.
  for (QWidget* end : {_leftEnd, _rightEnd}) {
    end->setFixedWidth(endWidth);
    end->hide();
  }
  for (QWidget* button : {static_cast<QWidget*>(_skip), static_cast<QWidget*>(_extendShort),
                          static_cast<QWidget*>(_extendLong)}) {
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
  }

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(_leftEnd);
  row->addStretch();
  row->addWidget(_primary);
  row->addWidget(_stop);
  row->addStretch();
  row->addWidget(_rightEnd);
  setTabOrder(_skip, _primary);
  setTabOrder(_primary, _stop);
  setTabOrder(_stop, _extendShort);
  setTabOrder(_extendShort, _extendLong);

  connect(_primary, &QAbstractButton::clicked, this, [this] {
    if (_waiting && _steering.startNext) {
      _steering.startNext();
      return;
    }
    const auto& action = _status == TimerStatus::paused ? _onResume : _onPause;
    if (action) action();
  });
  connect(_stop, &QAbstractButton::clicked, this, [this] {
    if (_onStop) _onStop();
  });
  connect(_skip, &QAbstractButton::clicked, this, [this] {
    if (_steering.skip) _steering.skip();
  });
  for (const auto& [button, minutes] : {std::pair{_extendShort, shortExtensionMinutes},
                                        std::pair{_extendLong, longExtensionMinutes}}) {
    connect(button, &QAbstractButton::clicked, this, [this, minutes] {
      if (_steering.extend) _steering.extend(minutes);
    });
  }
  // As wide as the widest of its faces, so that Pause turning into Resume (or into a waiting
  // session's Start) moves no button.
  int widest = 0;
  _primary->setIconName(QStringLiteral("pause"));  // every face has an icon, of one width
  for (const QString& face : {resumeLabel, pauseLabel, startNextLabel(SessionPhaseType::focus),
                              startNextLabel(SessionPhaseType::breakTime)}) {
    _primary->setLabel(face);
    widest = std::max(widest, _primary->sizeHint().width());
  }
  _primary->setMinimumWidth(widest);
  _showStatus();
}

QWidget* TimerControls::primaryControl() const { return _primary; }

void TimerControls::setStatus(TimerStatus status) {
  // Called on every tick of a running session; the buttons repaint only when their face changes.
  if (status == _status && _shown) return;
  _status = status;
  _showStatus();
}

void TimerControls::setSteering(Steering steering) {
  _steering = std::move(steering);
  _showStatus();
}

void TimerControls::setPhase(SessionPhaseType phase, bool waiting) {
  if (phase == _phase && waiting == _waiting) return;
  _phase = phase;
  _waiting = waiting;
  _showStatus();
}

void TimerControls::_showStatus() {
  _shown = true;
  const bool starts = _waiting && _steering.startNext;
  const bool paused = _status == TimerStatus::paused;
  _primary->setLabel(starts ? startNextLabel(_phase) : paused ? resumeLabel : pauseLabel);
  _primary->setIconName(paused || starts ? QStringLiteral("play_arrow") : QStringLiteral("pause"));

  _leftEnd->setVisible(static_cast<bool>(_steering.skip));
  _rightEnd->setVisible(static_cast<bool>(_steering.extend));
  const QString skip = skipLabel(_phase);
  if (_skip->toolTip() != skip) _skip->setToolTip(skip);
  // A waiting session has not begun its phase: nothing to skip or make longer yet.
  const bool steerable = !_waiting && (_status == TimerStatus::running || _status == TimerStatus::paused);
  for (QWidget* button : {static_cast<QWidget*>(_skip), static_cast<QWidget*>(_extendShort),
                          static_cast<QWidget*>(_extendLong)}) {
    button->setVisible(steerable);
  }
}

}  // namespace kestrow
