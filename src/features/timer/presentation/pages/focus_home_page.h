#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "platform/state/subscription.h"

class QScrollArea;
class QVBoxLayout;

namespace kestrow {

class ActiveSessionContent;
class NoSessionContent;
class StopAlarmControl;
class SettingsInForce;
class PreferencesInForce;
class TimerBloc;
class AppSettings;

namespace platform {
class TextLabel;
}

// The home page: follows the settings for the focus and break lengths and the timer for the
// session, keeps the target the user is choosing (25 minutes at first, 5 to 720), and shows the
// setup panel or the running session. It is the only place a session starts.
//
// Keys while the page shows: Space pauses a running session and resumes a paused one; Return (or
// Enter) starts a session from the setup panel unless the minutes field is being edited.
class FocusHomePage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t minimumTarget = 5;
  static constexpr std::int64_t maximumTarget = 720;
  static constexpr int wideContentWidth = 700;
  static constexpr int narrowContentWidth = 460;
  static constexpr int wideFrom = 600;

  explicit FocusHomePage(QWidget* parent = nullptr);
  ~FocusHomePage() override;

  std::int64_t targetMinutes() const { return _targetMinutes; }

  // The target that `minutes` typed or stepped to gives: within 5 to 720.
  static std::int64_t clampTarget(std::int64_t minutes);
  // The widest the content area may be for a page `pageWidth` wide.
  static int contentWidthLimit(int pageWidth);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void _attach();
  void _rebuild();
  void _setTarget(std::int64_t minutes);
  void _start(bool skipBreaks);
  void _togglePause();
  void _startFromKeyboard();
  void _stopAlarmBesideCompletion();
  void _placeContent();

  std::int64_t _targetMinutes = 25;
  std::shared_ptr<TimerBloc> _timer;
  std::shared_ptr<SettingsInForce> _settings;
  // None where no scope offers them: sessions then take the default shape.
  std::shared_ptr<PreferencesInForce> _preferences;
  platform::Subscription _timerSubscription;
  platform::Subscription _settingsSubscription;
  platform::Subscription _preferencesSubscription;

  QWidget* _content;
  QScrollArea* _scroll;
  platform::TextLabel* _completionLine;
  // The bell rings at the end of a session too, when no session panel shows.
  StopAlarmControl* _stopAlarm;
  QPointer<NoSessionContent> _setupPanel;
  QPointer<ActiveSessionContent> _activePanel;
};

}  // namespace kestrow
