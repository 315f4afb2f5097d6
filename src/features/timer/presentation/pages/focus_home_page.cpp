#include "features/timer/presentation/pages/focus_home_page.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/utils/int64_math.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "features/timer/presentation/widgets/active_session_content.h"
#include "features/timer/presentation/widgets/no_session_content.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scope.h"
#include "platform/ui/theme.h"

namespace kestrow {

FocusHomePage::FocusHomePage(QWidget* parent)
    : QWidget(parent), _content(new QWidget(this)), _scroll(new QScrollArea(_content)),
      _completionLine(new QLabel(QStringLiteral("Completed. Great focus streak."), _content)) {
  setObjectName("focusHomePage");
  const auto& theme = platform::Theme::current();

  // The content area is placed by hand in resizeEvent: centred, at the top, as wide as allowed.
  _content->setObjectName("homeContent");

  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(0);
  auto* topRow = new QHBoxLayout;
  topRow->addStretch();
  auto* more = new platform::IconButton(QStringLiteral("more_vert"), QStringLiteral("Settings"), _content);
  more->setObjectName("openSettingsButton");
  topRow->addWidget(more);
  column->addLayout(topRow);
  column->addSpacing(16);

  _scroll->setObjectName("panelScroll");
  // Only a frame around the panels: the keyboard and screen readers go straight to their controls
  // rather than stopping on a nameless area first.
  _scroll->setFocusPolicy(Qt::NoFocus);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(_scroll, 1);

  _completionLine->setObjectName("completionLine");
  _completionLine->setAlignment(Qt::AlignCenter);
  _completionLine->setFont(theme.text.bodyLarge.font());
  QPalette palette = _completionLine->palette();
  palette.setColor(QPalette::WindowText, theme.text.bodyLarge.colour);
  _completionLine->setPalette(palette);
  _completionLine->setContentsMargins(0, 20, 0, 20);
  _completionLine->hide();
  column->addWidget(_completionLine);

  connect(more, &QAbstractButton::clicked, this, [this] {
    if (auto* navigator = platform::Navigator::of(this)) navigator->pushNamed(QStringLiteral("/settings"));
  });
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
  _settings = platform::findInScope<SettingsBloc>(this);
  _settingsSubscription = _settings->subscribe([this](const SettingsState&) { _rebuild(); });
  _timerSubscription = _timer->subscribe([this](const TimerState&) { _rebuild(); });
  _rebuild();
}

AppSettings FocusHomePage::_effectiveSettings() const {
  if (const auto* loaded = std::get_if<SettingsLoaded>(&_settings->state()); loaded && loaded->settings) {
    return loaded->settings->copyWith({});
  }
  return AppSettings();
}

void FocusHomePage::_rebuild() {
  if (!_timer) return;
  const auto settings = _effectiveSettings();
  if (_targetMinutes < 1) _targetMinutes = settings.focusDurationMinutes();
  const auto& state = _timer->state();
  const bool active = state.status == TimerStatus::running || state.status == TimerStatus::paused;

  if (active) {
    if (_setupPanel) {
      _setupPanel->deleteLater();
      _scroll->takeWidget();
    }
    if (!_activePanel) {
      _activePanel = new ActiveSessionContent(state);
      _scroll->setWidget(_activePanel);
    } else {
      _activePanel->setState(state);
    }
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
          });
      _scroll->setWidget(_setupPanel);
    } else {
      _setupPanel->setInputs(_targetMinutes, settings.focusDurationMinutes(), settings.breakDurationMinutes());
    }
  }
  _completionLine->setVisible(state.status == TimerStatus::completed);
}

void FocusHomePage::_setTarget(std::int64_t minutes) {
  _targetMinutes = std::clamp(minutes, minimumTarget, maximumTarget);
  _rebuild();
}

void FocusHomePage::_start(bool skipBreaks) {
  auto settings = _effectiveSettings();
  if (skipBreaks) settings = settings.copyWith({.breakDurationMinutes = 0});
  _timer->add(TimerStarted{_targetMinutes, settings});
}

void FocusHomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int contentWidth = std::min(width(), contentWidthLimit(width()));
  _content->setGeometry((width() - contentWidth) / 2, 0, contentWidth, height());
}

void FocusHomePage::mousePressEvent(QMouseEvent* event) {
  // A press on the page's background ends any editing, as a press anywhere outside a field does.
  if (auto* focused = focusWidget()) focused->clearFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace kestrow
