#include "features/timer/presentation/widgets/active_session_content.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/steering/session_steering.h"
#include "features/timer/presentation/widgets/circular_progress_timer.h"
#include "features/timer/presentation/widgets/stop_alarm_control.h"
#include "features/timer/presentation/widgets/timer_controls.h"
#include "platform/ui/card.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/labelled_button.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/scope.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

// Besides setting the column's margins, this is taken twice from the card's width in _applyState,
// so changing it also changes the ring's size.
constexpr int sideInset = 24;
constexpr int topInset = 48;
constexpr int bottomInset = 24;

void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

ActiveSessionContent::ActiveSessionContent(const TimerState& state, bool waiting, QWidget* parent)
    : QWidget(parent), _state(state), _waiting(waiting), _card(new platform::Card(this)), _caption(new QLabel(_card)),
      _ringSlot(new QWidget(_card)), _ring(new CircularProgressTimer(_card)),
      _statusLine(new platform::TextLabel(_card)),
      // Before the controls in the Tab order, as its place above them reads.
      _stopAlarm(new StopAlarmControl(_card)),
      _controls(new TimerControls(
          state.status, [this] { _send(0); }, [this] { _send(1); }, [this] { _send(2); }, _card)),
      _awayBanner(new platform::Card(_card)), _awayNotice(new platform::TextLabel(_awayBanner)),
      // In reading order, which is the Tab order.
      _awayResume(new platform::FilledButton(QStringLiteral("Resume"), QStringLiteral("play_arrow"), _awayBanner)),
      _awayRestart(new platform::OutlinedButton(QStringLiteral("Restart the phase"), QStringLiteral("replay"),
                                                _awayBanner)),
      _awayStop(new platform::OutlinedButton(QStringLiteral("Stop"), QStringLiteral("stop"), _awayBanner)) {
  setObjectName("activePanel");
  _card->setAccessibleName(QStringLiteral("Current session"));
  const auto& theme = platform::Theme::current();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_card);
  outer->addStretch(1);

  // The caption sits in the card's top-left corner, above the inset content.
  _caption->setObjectName("phaseCaption");
  auto captionFont = theme.text.labelLarge.withSize(12).withWeight(600).font();
  captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  _caption->setFont(captionFont);
  setTextColour(_caption, QColor(0xFF9AA0AB));
  _caption->move(20, 18);

  auto* column = new QVBoxLayout(_card);
  column->setContentsMargins(sideInset, topInset, sideInset, bottomInset);
  column->setSpacing(8);
  _ringSlot->setObjectName("ringSlot");
  column->addWidget(_ringSlot, 0, Qt::AlignHCenter);
  _ringSlot->installEventFilter(this);
  _ring->lower();
  _statusLine->setObjectName("statusLine");
  _statusLine->setAlignment(Qt::AlignCenter);
  _statusLine->setTextStyle(theme.text.bodyMedium.withColour(QColor(0xFFBBC0CD)));
  column->addWidget(_statusLine);
  column->addSpacing(12);
  column->addWidget(_controls);

  // The banner stands in for the status line and the controls while it shows, so that the panel
  // grows no taller than the smallest window has room for.
  _awayBanner->setObjectName("awayBanner");
  _awayBanner->setColour(QColor::fromRgba(0x2653B5EA));
  _awayBanner->setOutlined(true);
  _awayBanner->setOutlineColour(QColor::fromRgba(0x6653B5EA));
  auto* bannerColumn = new QVBoxLayout(_awayBanner);
  bannerColumn->setContentsMargins(12, 6, 12, 8);
  bannerColumn->setSpacing(6);
  _awayNotice->setObjectName("awayNotice");
  _awayNotice->setAlignment(Qt::AlignCenter);
  _awayNotice->setTextStyle(theme.text.bodyLarge);
  bannerColumn->addWidget(_awayNotice);
  auto* bannerButtons = new QHBoxLayout;
  bannerButtons->setSpacing(12);
  bannerButtons->addStretch();
  _awayResume->setObjectName("awayResumeControl");
  _awayResume->setFillColour(QColor::fromRgba(TimerControls::focusBlue));
  _awayResume->setContentColour(Qt::black);
  _awayRestart->setObjectName("awayRestartControl");
  _awayStop->setObjectName("awayStopControl");
  for (QWidget* button : {static_cast<QWidget*>(_awayResume), static_cast<QWidget*>(_awayRestart),
                          static_cast<QWidget*>(_awayStop)}) {
    bannerButtons->addWidget(button);
  }
  bannerButtons->addStretch();
  bannerColumn->addLayout(bannerButtons);
  connect(_awayResume, &QAbstractButton::clicked, this,
          [this] { platform::findInScope<TimerBloc>(this)->add(TimerResumed{}); });
  // Restarting a phase is steering, as skip and extend are: offered only with a steering.
  connect(_awayRestart, &QAbstractButton::clicked, this, [this] {
    if (_steering) _steering->restartPhase();
  });
  _awayRestart->hide();
  connect(_awayStop, &QAbstractButton::clicked, this,
          [this] { platform::findInScope<TimerBloc>(this)->add(TimerStopped{}); });
  _awayBanner->hide();
  column->addWidget(_awayBanner);
  // "Stop alarm" has a place of its own, in the card's top-right corner across from the caption:
  // in the session's row it would push Pause and Stop aside whenever the bell rings, and a row of
  // its own would make the panel taller than the window has room for at its smallest.
  _stopAlarm->setSuccessor([this] { return _controls->primaryControl(); });
  _card->installEventFilter(this);
  _placeStopAlarm();
  _applyState();
}

void ActiveSessionContent::setState(const TimerState& state, bool waiting) {
  _state = state;
  _waiting = waiting;
  _applyState();
}

void ActiveSessionContent::steerWith(std::shared_ptr<SessionSteering> steering) {
  if (steering == _steering) return;
  _steering = std::move(steering);
  TimerControls::Steering controls;
  if (_steering) {
    // Held weakly by the buttons, as the panel may outlive the steering it was shown with.
    const std::weak_ptr<SessionSteering> held = _steering;
    controls.skip = [held] {
      if (const auto steering = held.lock()) steering->skip();
    };
    controls.extend = [held](std::int64_t minutes) {
      if (const auto steering = held.lock()) steering->extend(minutes);
    };
    controls.startNext = [held] {
      if (const auto steering = held.lock()) steering->startNext();
    };
  }
  _controls->setSteering(std::move(controls));
  _awayRestart->setVisible(_steering != nullptr);
}

void ActiveSessionContent::watchBell(std::shared_ptr<AudioService> bell) { _stopAlarm->watch(std::move(bell)); }

QWidget* ActiveSessionContent::primaryControl() const { return _controls->primaryControl(); }

QString ActiveSessionContent::phaseLabel(const TimerState& state) {
  std::int64_t focusCount = 0;
  std::int64_t breakCount = 0;
  std::int64_t focusOrdinal = 0;
  std::int64_t breakOrdinal = 0;
  for (std::int64_t i = 0; i < state.phases.size(); ++i) {
    if (state.phases[i].type == SessionPhaseType::focus) {
      ++focusCount;
      if (i <= state.currentPhaseIndex) focusOrdinal = focusCount;
    } else {
      ++breakCount;
      if (i <= state.currentPhaseIndex) breakOrdinal = breakCount;
    }
  }
  if (state.currentPhaseIsLongBreak()) {
    if (breakCount < 2) return QStringLiteral("Long break period");
    return QStringLiteral("Long break (%1 of %2)").arg(breakOrdinal).arg(breakCount);
  }
  if (state.currentPhaseType() == SessionPhaseType::breakTime) {
    if (breakCount < 2) return QStringLiteral("Break period");
    return QStringLiteral("Break (%1 of %2)").arg(breakOrdinal).arg(breakCount);
  }
  if (focusCount < 2) return QStringLiteral("Focus period");
  return QStringLiteral("Focus period (%1 of %2)").arg(focusOrdinal).arg(focusCount);
}

// The tighter of the two limits wins, then the bounds apply: a 600 wide slot in a 700 high window
// gives min(420, 350) = 350, and a slot of 0 still gives 110.
double ActiveSessionContent::ringDiameter(double slotWidth, double windowHeight) {
  return std::clamp(std::min(0.7 * slotWidth, 0.5 * windowHeight), 110.0, 520.0);
}

void ActiveSessionContent::_applyState() {
  // A running session rebuilds this panel every second; only what changed is touched, so only the
  // ring repaints.
  const QString phase = phaseLabel(_state);
  const QString caption = phase.toUpper();
  if (_caption->text() != caption) {
    _caption->setText(caption);
    _caption->adjustSize();
    // The ring is what a screen reader follows; it is named by the phase the caption shows.
    _ring->setAccessibleName(phase);
  }
  const bool onBreak = _state.currentPhaseType() == SessionPhaseType::breakTime;
  const QString next = _state.currentPhaseIsLongBreak() ? QStringLiteral("long break")
                       : onBreak                        ? QStringLiteral("break")
                                                        : QStringLiteral("focus");
  const bool pausedAway = _state.status == TimerStatus::paused && _state.awayPause.has_value();
  const QString status = _waiting ? QStringLiteral("Waiting for you, %1 next").arg(next)
                         : pausedAway                           ? QStringLiteral("Paused while you're away")
                         : _state.status == TimerStatus::paused ? QStringLiteral("Paused")
                                                                : QStringLiteral("Focus session active");
  if (_statusLine->text() != status) _statusLine->setText(status);
  const std::optional<QString> notice = awayNotice(_state);
  if (notice && _awayNotice->text() != *notice) {
    _awayNotice->setText(*notice);
    _awayBanner->setAccessibleName(*notice);
  }
  if (_awayBanner->isVisibleTo(this) != notice.has_value()) {
    // The focus goes with the controls it was on, to the banner's Resume and back to Resume's
    // place in the row, so the keyboard is never left on a hidden button.
    const QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = _controls->isAncestorOf(focused) || _awayBanner->isAncestorOf(focused);
    _statusLine->setVisible(!notice);
    _controls->setVisible(!notice);
    _awayBanner->setVisible(notice.has_value());
    if (hadFocus) (notice ? static_cast<QWidget*>(_awayResume) : _controls->primaryControl())->setFocus();
  }
  _controls->setStatus(_state.status);
  _controls->setPhase(_state.currentPhaseType(), _waiting);
  const double slot = std::max(0, _card->width() - 2 * sideInset);
  const double windowHeight = window() != nullptr ? window()->height() : 0;
  const double diameter = ringDiameter(slot, windowHeight);
  const int side = static_cast<int>(std::ceil(diameter));
  if (_ringSlot->width() != side) _ringSlot->setFixedSize(side, side);
  _ring->setInputs(_state.remainingSeconds, _state.currentPhaseTotalSeconds, _state.currentPhaseType(),
                   diameter, _state.currentPhaseIsLongBreak());
  _placeRing();
}

void ActiveSessionContent::_placeRing() {
  const QSize size = _ring->sizeHint();
  // Slot and ring share the card as parent, so their coordinates compare directly. A 350 wide slot
  // at x = 100 has its centre at 274; a ring widget 450 wide has its own at 224, so it goes to x =
  // 50 and overhangs the slot by 50 on each side.
  _ring->setGeometry(QRect(QPoint(0, 0), size).translated(_ringSlot->geometry().center() - QRect(QPoint(0, 0), size).center()));
}

void ActiveSessionContent::_placeStopAlarm() {
  // Tucked into the corner, within the inset above the ring, so it never covers the ring's slot.
  constexpr int cornerInset = 8;
  static_assert(cornerInset + platform::LabelledButton::containerHeight <= topInset);
  const QSize size = _stopAlarm->sizeHint();
  _stopAlarm->setGeometry(_card->width() - cornerInset - size.width(), cornerInset, size.width(), size.height());
}

void ActiveSessionContent::_send(int which) {
  const auto timer = platform::findInScope<TimerBloc>(this);
  switch (which) {
    case 0:
      timer->add(TimerPaused{});
      break;
    case 1:
      timer->add(TimerResumed{});
      break;
    default:
      timer->add(TimerStopped{});
      break;
  }
}

void ActiveSessionContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _applyState();
}

void ActiveSessionContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The ring follows the window's height too, which can change without this panel resizing.
  if (window() != _watchedWindow) {
    // _watchedWindow is a QPointer and turns null if the old window has been destroyed, hence the
    // test. Removing the filter stops the former window from resizing the ring after the panel has
    // moved to another.
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = window();
    _watchedWindow->installEventFilter(this);
  }
  _applyState();
}

bool ActiveSessionContent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _watchedWindow && event->type() == QEvent::Resize) _applyState();
  if (watched == _ringSlot && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) _placeRing();
  if (watched == _card && event->type() == QEvent::Resize) _placeStopAlarm();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrow
