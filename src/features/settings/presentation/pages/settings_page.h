#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/settings/domain/entities/app_settings.h"
#include "platform/state/subscription.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedLayout;

namespace kestrow {

class DurationPicker;
class SettingsBloc;
class SettingsToggleSwitch;

namespace platform {
class AppBar;
class CircularProgressIndicator;
}  // namespace platform

// The settings page: the focus and break durations and the sound and notification switches,
// edited as a draft and sent to the settings state machine as a whole on "Save changes".
//
// The body follows the settings state: a progress indicator while loading, the error message when
// the settings cannot be loaded, and the form once they are loaded. When a save fails, the form
// stays (the settings in force still hold) with the error above it, so the user can try again.
// The draft is taken from the first settings this page sees and is its own from then on: later
// states (a save's outcome among them) do not overwrite edits. Leaving the page drops the draft;
// a new page starts again from the settings in force.
//
// "Settings saved." is shown on every press, before the outcome is known (each press's in turn,
// never over the button); should the save fail, the confirmations are taken down as the error
// shows.
//
// "Clear history" in the title bar deletes the focus history after a confirmation, through the
// action the frame gives it (the history is not the settings'); it is not one of the settings and
// "Save changes" does not touch it.
//
// "Preferences" in the title bar opens Kestrow's preferences, on a page of their own.
//
// Escape and Alt+Left go back, as the back control in the title bar does.
class SettingsPage final : public QWidget {
  Q_OBJECT

 public:
  // The form card and its margin together are never wider than this.
  static constexpr int maximumFormWidth = 620;
  static constexpr int formMargin = 16;
  static constexpr std::int64_t minFocusMinutes = 5;
  static constexpr std::int64_t maxFocusMinutes = 120;
  static constexpr std::int64_t minBreakMinutes = 0;
  static constexpr std::int64_t maxBreakMinutes = 60;

  // How the page clears the history: `watch` hears every outcome of a clear (why it failed, or
  // nothing when it worked) for as long as what it returns is kept, and `clear` asks for one.
  struct HistoryClearing {
    std::function<std::shared_ptr<void>(std::function<void(std::optional<std::string>)>)> watch;
    std::function<void()> clear;
  };

  explicit SettingsPage(QWidget* parent = nullptr);
  ~SettingsPage() override;

  void setHistoryClearing(HistoryClearing clearing) { _historyClearing = std::move(clearing); }

  // Shown for 4 seconds at the bottom of the window on every press of "Save changes".
  static QString savedConfirmation();
  // Shown for 4 seconds once the history has been cleared.
  static QString historyClearedConfirmation();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _attach();
  void _rebuild();
  void _syncDraftIfNeeded(const AppSettings& settings);
  void _edit(const AppSettings::Changes& changes);
  void _showDraft();
  void _saveSettings();
  void _withdrawConfirmation();
  void _askToClearHistory();
  void _clearHistory();

  std::optional<AppSettings> _draft;
  bool _hasSyncedDraft = false;
  // Whether this page's confirmation may still be on screen.
  bool _confirmedSave = false;
  std::shared_ptr<SettingsBloc> _settings;
  platform::Subscription _subscription;
  std::shared_ptr<void> _saveWatch;
  std::shared_ptr<void> _clearWatch;
  HistoryClearing _historyClearing;

  platform::AppBar* _appBar;
  QStackedLayout* _body;
  QWidget* _loading;
  QLabel* _errorText;
  QLabel* _formError;
  QScrollArea* _formScroll;
  DurationPicker* _focusPicker;
  DurationPicker* _breakPicker;
  SettingsToggleSwitch* _soundSwitch;
  SettingsToggleSwitch* _notificationsSwitch;
  QAbstractButton* _saveButton;
};

}  // namespace kestrow
