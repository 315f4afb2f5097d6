#include "features/timer/presentation/pages/focus_home_page.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "core/navigation/routes.h"
#include "core/services/window_service.h"
#include "core/utils/int64_math.h"
#include "features/settings/domain/entities/settings_in_force.h"
#include "features/timer/domain/usecases/calculate_chunks_usecase.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/remote/timer_remote.h"
#include "features/timer/presentation/widgets/active_session_content.h"
#include "features/timer/presentation/widgets/no_session_content.h"
#include "features/timer/presentation/widgets/stop_alarm_control.h"
#include "platform/ui/focus_handover.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scope.h"
#include "platform/ui/scroll_bars.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
FocusHomePage::FocusHomePage(QWidget* parent)
    : QWidget(parent), _content(new QWidget(this)), _scroll(new QScrollArea(_content)),
      _completionLine(new platform::TextLabel(QStringLiteral("Completed. Great focus streak."), _content)),
      _stopAlarm(new StopAlarmControl(_content)) {
  setObjectName("focusHomePage");
  const auto& theme = platform::Theme::current();

  // The content area is placed by hand (_placeContent): centred, at the top, as wide as allowed.
  _content->setObjectName("homeContent");
  _content->installEventFilter(this);

  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(0);
  auto* topRow = new QHBoxLayout;
  topRow->addStretch();
  auto* history = new platform::IconButton(QStringLiteral("insights"), QStringLiteral("History"), _content);
  history->setObjectName("openHistoryButton");
  topRow->addWidget(history);
  topRow->addSpacing(4);
  auto* more = new platform::IconButton(QStringLiteral("more_vert"), QStringLiteral("Settings"), _content);
  more->setObjectName("openSettingsButton");
  topRow->addWidget(more);
  column->addLayout(topRow);
  column->addSpacing(16);

  _scroll->setObjectName("panelScroll");
  // Only a frame around the panels: the keyboard (from the settings button) and screen readers go
  // straight to their controls rather than stopping on a nameless area first.
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  platform::applyScrollBarStyle(_scroll);
  _scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(_scroll, 1);

  _completionLine->setObjectName("completionLine");
  _completionLine->setAlignment(Qt::AlignCenter);
  _completionLine->setTextStyle(theme.text.bodyLarge);
  // 20 pixels above and below, as the label's own margin: the contents margins of a label (a
  // frame) are reset to its frame's width when it is first polished.
  _completionLine->setMargin(20);
  _completionLine->hide();
  column->addWidget(_completionLine);
  column->addWidget(_stopAlarm);
  // It shows over the setup panel; a session started meanwhile puts its own control there.
  // The panel that goes is only deleted later: the one that shows is the one to hand over to.
  _stopAlarm->setSuccessor([this]() -> QWidget* {
    if (_setupPanel && _setupPanel->isVisible()) return _setupPanel->startControl();
    if (_activePanel && _activePanel->isVisible()) return _activePanel->primaryControl();
    return nullptr;
  });

  connect(more, &QAbstractButton::clicked, this, [this] {
    if (auto* navigator = platform::Navigator::of(this)) navigator->pushNamed(routes::settings);
  });
  connect(history, &QAbstractButton::clicked, this, [this] {
    if (auto* navigator = platform::Navigator::of(this)) navigator->pushNamed(routes::history);
  });

  // The page's keys work only while the page shows, so never under the settings page. A focused
  // control that uses the same key (a button, a switch, the minutes field) keeps it.
  auto* pauseKey = new QShortcut(QKeySequence(Qt::Key_Space), this);
  pauseKey->setAutoRepeat(false);
  connect(pauseKey, &QShortcut::activated, this, &FocusHomePage::_togglePause);
  auto* startKey = new QShortcut(this);
  startKey->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  startKey->setAutoRepeat(false);
  connect(startKey, &QShortcut::activated, this, &FocusHomePage::_startFromKeyboard);
}

FocusHomePage::~FocusHomePage() = default;

int FocusHomePage::contentWidthLimit(int pageWidth) {
  return pageWidth >= wideFrom ? wideContentWidth : narrowContentWidth;
}

void FocusHomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _attach();
}

void FocusHomePage::_attach() {
  // The state machines are found through the frame, which this page is only part of once shown.
  if (_timer) return;
  _timer = platform::findInScope<TimerBloc>(this);
  _settings = platform::findInScope<SettingsInForce>(this);
  _preferences = platform::findInScopeIfAny<PreferencesInForce>(this);
  _stopAlarm->watch(_timer->audioService());
  _settingsSubscription = _settings->watchSettings([this] { _rebuild(); });
  // The setup panel counts the long breaks the preferences in force would plan.
  if (_preferences) _preferencesSubscription = _preferences->watchPreferences([this] { _rebuild(); });
  _timerSubscription = _timer->subscribe([this](const TimerState&) { _rebuild(); });
  _rebuild();
}

void FocusHomePage::_rebuild() {
  if (!_timer) return;
  const auto settings = settingsInForce(*_settings);
  if (_targetMinutes < 1) _targetMinutes = settings.focusDurationMinutes();
  const auto& state = _timer->state();
  const bool active = state.status == TimerStatus::running || state.status == TimerStatus::paused;
  // The focus in a panel that goes moves to the main control of the one that comes: left alone,
  // the desktop would pass it on to the next control in the window, a window button, where Space
  // would act on the window instead of the session.
  const auto handOver =
      platform::focusToHandOver(active ? static_cast<QWidget*>(_setupPanel.data()) : _activePanel.data());

  if (active) {
    if (_setupPanel) {
      _setupPanel->deleteLater();
      _scroll->takeWidget();
    }
    const bool waiting = waitsForPerson(state);
    if (!_activePanel) {
      _activePanel = new ActiveSessionContent(state, waiting);
      _activePanel->watchBell(_timer->audioService());
      _scroll->setWidget(_activePanel);
    } else {
      _activePanel->setState(state, waiting);
    }
    _activePanel->steerWith(_timer->steering());
    if (handOver) _activePanel->primaryControl()->setFocus(*handOver);
  } else {
    if (_activePanel) {
      _activePanel->deleteLater();
      _scroll->takeWidget();
    }
    if (!_setupPanel) {
      _setupPanel = new NoSessionContent(
          _targetMinutes, settings.focusDurationMinutes(), settings.breakDurationMinutes(),
          NoSessionContent::Actions{
              .onMinutesChanged = [this](std::int64_t minutes) { _setTarget(minutes); },
              .onDecrement = [this] { _setTarget(int64::wrappingSub(_targetMinutes, 5)); },
              .onIncrement = [this] { _setTarget(int64::wrappingAdd(_targetMinutes, 5)); },
              .onStart = [this](bool skipBreaks) { _start(skipBreaks); },
              .targetFor = &FocusHomePage::clampTarget,
          });
      _scroll->setWidget(_setupPanel);
    } else {
      _setupPanel->setInputs(_targetMinutes, settings.focusDurationMinutes(), settings.breakDurationMinutes());
    }
    _setupPanel->setLongBreaks(shapeInForce(_preferences.get()).longBreaks);
    if (handOver) _setupPanel->startControl()->setFocus(*handOver);
  }
  _completionLine->setVisible(state.status == TimerStatus::completed);
  _stopAlarmBesideCompletion();
  _placeContent();
}

void FocusHomePage::_stopAlarmBesideCompletion() {
  // While a session runs its panel has its own; two would both answer Escape.
  const TimerStatus status = _timer->state().status;
  _stopAlarm->setOffered(status != TimerStatus::running && status != TimerStatus::paused);
}

std::int64_t FocusHomePage::clampTarget(std::int64_t minutes) {
  return std::clamp(minutes, minimumTarget, maximumTarget);
}

void FocusHomePage::_setTarget(std::int64_t minutes) {
  _targetMinutes = clampTarget(minutes);
  _rebuild();
}

void FocusHomePage::_start(bool skipBreaks) {
  // What the state machine would refuse is said here, where the user sees it, in the words the
  // remote control gives too; nothing starts.
  if (const auto reason = startSession(*_timer, settingsInForce(*_settings), _targetMinutes, skipBreaks,
                                       shapeInForce(_preferences.get()))) {
    platform::showSnackBar(this, *reason, std::chrono::seconds(6));
  }
}

void FocusHomePage::_togglePause() {
  // What the session's primary control sends: pause while running, resume while paused.
  if (!_timer) return;
  const TimerStatus status = _timer->state().status;
  if (status == TimerStatus::running) {
    _timer->add(TimerPaused{});
  } else if (status == TimerStatus::paused) {
    _timer->add(TimerResumed{});
  }
}

void FocusHomePage::_startFromKeyboard() {
  // As the start button, with the panel's skip-breaks choice; never while the target is being
  // typed (Return then ends the typing) and never over a session that runs or is paused.
  if (!_timer || !_setupPanel) return;
  const TimerStatus status = _timer->state().status;
  if (status == TimerStatus::running || status == TimerStatus::paused) return;
  if (_setupPanel->isEditingMinutes()) return;
  _setupPanel->start();
}

void FocusHomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeContent();
}

bool FocusHomePage::eventFilter(QObject* watched, QEvent* event) {
  // A panel that comes or goes, or grows with the window (the ring), changes what the content needs.
  if ((watched == _content || watched == _scroll->widget()) && event->type() == QEvent::LayoutRequest) {
    _placeContent();
  }
  return QWidget::eventFilter(watched, event);
}

void FocusHomePage::_placeContent() {
  // Centred across the page, at its top up to the window's default size. A taller page (a maximised
  // window) keeps the content as it is at the default size, or as tall as it needs when that is
  // more, and centres it from top to bottom as well, rather than leaving all the room under it.
  const int contentWidth = std::min(width(), contentWidthLimit(width()));
  int contentHeight = height();
  if (const QWidget* frame = window(); frame != nullptr && frame != this) {
    const int defaultHeight = WindowService::size.height() - (frame->height() - height());
    QWidget* panel = _scroll->widget();
    if (panel != nullptr) panel->installEventFilter(this);  // once: a filter is never installed twice
    // What the column asks, with the panel whole in place of its scroll area.
    QLayout* column = _content->layout();
    int needed = column->contentsMargins().top() + column->contentsMargins().bottom();
    for (int i = 0; i < column->count(); ++i) {
      QLayoutItem* item = column->itemAt(i);
      if (item->widget() == _scroll) {
        needed += panel != nullptr ? panel->sizeHint().height() : 0;
      } else if (!item->isEmpty() || item->spacerItem() != nullptr) {  // a gap counts as empty
        needed += item->sizeHint().height();
      }
    }
    contentHeight = std::min(height(), std::max(defaultHeight, needed));
  }
  const QRect place((width() - contentWidth) / 2, (height() - contentHeight) / 2, contentWidth, contentHeight);
  if (_content->geometry() != place) _content->setGeometry(place);
}

void FocusHomePage::mousePressEvent(QMouseEvent* event) {
  // A press on the page's background ends any editing, as a press anywhere outside a field does.
  if (auto* focused = focusWidget()) focused->clearFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace kestrow
