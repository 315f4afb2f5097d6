#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "core/presence/desk_signals.h"
#include "features/history/presentation/bloc/history_bloc.h"
#include "features/settings/presentation/bloc/preferences_bloc.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/pages/preferences_page.h"
#include "features/timer/presentation/bloc/timer_bloc.h"

namespace kestrow {

// The root of the user interface: hands the one timer, settings, preferences and history state
// machines to every page (timer scope outermost), the settings and the preferences in force also as
// the other features read them, and runs the pages under the one dark theme, starting at "/".
// The frame never ends the state machines; tearing it down leaves them running.
class KestrowApp final {
 public:
  static inline const QString title = QStringLiteral("Kestrow");
  static inline const QString initialRoute = QStringLiteral("/");
  // The desktop's name for Kestrow: its desktop entry, icon and metadata, and its name on the
  // session bus, which keeps one Kestrow per session. The build's install rules use the same id.
  static inline const QString applicationId = QStringLiteral("io.github.kestrow.Kestrow");

  KestrowApp(std::shared_ptr<TimerBloc> timerStateMachine, std::shared_ptr<SettingsBloc> settingsStateMachine,
             std::shared_ptr<HistoryBloc> historyStateMachine,
             std::shared_ptr<PreferencesBloc> preferencesStateMachine);

  const std::shared_ptr<TimerBloc>& timerStateMachine() const { return _timerStateMachine; }
  const std::shared_ptr<SettingsBloc>& settingsStateMachine() const { return _settingsStateMachine; }

  // What the preferences page does with a bell: by default it checks a chosen file as
  // `checkBellFile` does and offers no try; the running program gives its own (bellActions).
  void setBellActions(PreferencesPage::BellActions actions);

  // Which of the desk's signals work here, for the preferences page: by default none (a frame
  // without the desktop's watches); the running program gives its desk follower.
  void setDeskSignals(std::shared_ptr<DeskSignalsInForce> deskSignals);

  // The frame's widgets: the scopes, the window buttons and the page stack. Ctrl+, opens the
  // settings, Ctrl+H the history, and Ctrl+Q closes the window the frame is shown in.
  QWidget* build(QWidget* parent = nullptr) const;

 private:
  std::shared_ptr<TimerBloc> _timerStateMachine;
  std::shared_ptr<SettingsBloc> _settingsStateMachine;
  std::shared_ptr<HistoryBloc> _historyStateMachine;
  std::shared_ptr<PreferencesBloc> _preferencesStateMachine;
  std::shared_ptr<PreferencesPage::BellActions> _bellActions;
  std::shared_ptr<DeskSignalsInForce> _deskSignals;
};

}  // namespace kestrow
