#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/presence/desk_signals.h"
#include "features/settings/domain/entities/preferences.h"
#include "platform/state/subscription.h"

class QAbstractButton;
class QLabel;

namespace kestrow {

class ChoiceChips;
class DurationPicker;
class PreferencesBloc;
class SettingsToggleSwitch;
class VolumeSlider;

namespace platform {
class AppBar;
}

// Kestrow's preferences, on a page of their own beside the settings', in two parts chosen in the
// title bar (both at once would not fit the smallest window): long breaks and starting each phase
// oneself on one card and the bell on another, side by side; then pausing focus while away and
// holding notifications back during focus, each on a card of its own.
//
// What the desk tells Kestrow (idle time, the screen lock, sleep, a way to hold notifications
// back) is read from the `DeskSignalsInForce` the frame hands down, when it hands one down:
// without it nothing is known yet, and the page says so.
//
// Every change is saved at once, whole, through the preferences state machine; a save that fails
// says why in the snack bar, and the page then shows again what the store still holds. What was
// wrong with the stored entry when it was read (each bad value now at its default) stands above the
// cards until the preferences are saved.
//
// The page does not look into sound files itself: `BellActions` says whether a chosen file will do
// (before it is saved; a refused file keeps the previous choice, with the reason in the snack bar)
// and rings a bell once to try it. The frame hands them down, found by their type as the state
// machines are.
//
// Escape and Alt+Left go back, as the back control in the title bar does.
class PreferencesPage final : public QWidget {
  Q_OBJECT

 public:
  struct BellActions {
    // Why the file at `path` cannot be the bell, or nothing when it can.
    std::function<std::optional<QString>(const QString& path)> checkBellFile;
    // Rings `bell` once, and calls `refused` with the reason when it cannot. Without it the page
    // offers no try.
    std::function<void(const BellPreference& bell, std::function<void(const QString& why)> refused)> tryBell;
  };

  // The cards and their margins together are never wider than this.
  static constexpr int maximumWidth = 1000;
  static constexpr int margin = 16;

  explicit PreferencesPage(QWidget* parent = nullptr);
  ~PreferencesPage() override;

  // What the file chooser offers.
  static QString bellFileFilter();

  // "Here: idle (XSync), screen lock, sleep", "Here: screen lock; this desktop tells Kestrow
  // nothing of idle time or sleep" and so on: which of the desk's signals work here.
  static QString deskSignalsLine(const DeskSignals& desk);
  // Whether and how this desktop lets Kestrow hold notifications back.
  static QString doNotDisturbLine(const DeskSignals& desk);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _attach();
  void _rebuild();
  void _change(const std::function<void(Preferences&)>& edit);
  void _show();
  void _showSection(int section);
  void _chooseFile();
  void _saved(const std::optional<std::string>& problem);

  std::shared_ptr<PreferencesBloc> _preferences;
  std::shared_ptr<BellActions> _actions;
  platform::Subscription _subscription;
  std::shared_ptr<void> _saveWatch;
  std::shared_ptr<DeskSignalsInForce> _desk;
  platform::Subscription _deskWatch;
  DeskSignals _deskSignals;
  // What the page shows: the preferences in force, or what it has sent to be saved while saves
  // are under way (each save is of the whole preferences, so edits in quick succession build on
  // one another rather than on what is stored yet).
  Preferences _shown;
  int _savesUnderWay = 0;
  bool _choosing = false;

  platform::AppBar* _appBar;
  QLabel* _problems;
  ChoiceChips* _sections;
  QWidget* _cards;
  QWidget* _awayCards;
  SettingsToggleSwitch* _longBreaksSwitch;
  DurationPicker* _everyPicker;
  DurationPicker* _lengthPicker;
  DurationPicker* _dayStartPicker;
  SettingsToggleSwitch* _startMyselfSwitch;
  ChoiceChips* _bellChips;
  QLabel* _fileName;
  QAbstractButton* _chooseFileButton;
  VolumeSlider* _volume;
  ChoiceChips* _lengthChips;
  QAbstractButton* _tryButton;
  SettingsToggleSwitch* _pauseWhenAwaySwitch;
  DurationPicker* _awayMinutesPicker;
  QLabel* _deskSignalsLine;
  SettingsToggleSwitch* _doNotDisturbSwitch;
  QLabel* _doNotDisturbLine;
};

}  // namespace kestrow
