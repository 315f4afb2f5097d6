#include "app/app.h"

#include <QLocale>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

#include "app/app_router.h"
#include "app/app_theme.h"
#include "app/bell_actions.h"
#include "core/navigation/routes.h"
#include "platform/ui/theme.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scope.h"
#include "platform/window/window_buttons.h"

namespace kestrow {
namespace {

// A frame that was given none of the desktop's watches knows nothing of the desk, and never will.
class NoDeskSignals final : public DeskSignalsInForce {
 public:
  DeskSignals deskSignals() const override { return {}; }
  platform::Subscription watchDeskSignals(std::function<void()>) override { return {}; }
};

}  // namespace

KestrowApp::KestrowApp(std::shared_ptr<TimerBloc> timerStateMachine,
                       std::shared_ptr<SettingsBloc> settingsStateMachine,
                       std::shared_ptr<HistoryBloc> historyStateMachine,
                       std::shared_ptr<PreferencesBloc> preferencesStateMachine)
    : _timerStateMachine(std::move(timerStateMachine)),
      _settingsStateMachine(std::move(settingsStateMachine)),
      _historyStateMachine(std::move(historyStateMachine)),
      _preferencesStateMachine(std::move(preferencesStateMachine)),
      _bellActions(std::make_shared<PreferencesPage::BellActions>(
          PreferencesPage::BellActions{.checkBellFile = &checkBellFile, .tryBell = {}})),
      _deskSignals(std::make_shared<NoDeskSignals>()) {}

void KestrowApp::setBellActions(PreferencesPage::BellActions actions) {
  _bellActions = std::make_shared<PreferencesPage::BellActions>(std::move(actions));
}

void KestrowApp::setDeskSignals(std::shared_ptr<DeskSignalsInForce> deskSignals) {
  _deskSignals = deskSignals ? std::move(deskSignals) : std::make_shared<NoDeskSignals>();
}

QWidget* KestrowApp::build(QWidget* parent) const {
  // The application: the window buttons on top of the page stack, so every page keeps them.
  // One supported locale: English (United States), whatever the desktop's.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  platform::loadEmbeddedFonts();
  platform::Theme::setCurrent(buildAppTheme());
  const auto& theme = platform::Theme::current();

  auto* application = new QWidget;
  application->setObjectName("kestrowApp");
  application->setWindowTitle(title);
  // Dark whatever the desktop's appearance: the palette comes from the theme alone.
  application->setPalette(theme.palette());
  application->setAutoFillBackground(true);
  application->setFont(theme.text.bodyMedium.font());
  auto* layout = new QVBoxLayout(application);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* buttons = new platform::WindowButtons(application);
  layout->addWidget(buttons);
  auto* navigator = new platform::Navigator(&AppRouter::onGenerateRoute, initialRoute, application);
  navigator->setObjectName("navigator");
  layout->addWidget(navigator, 1);

  // The frame's keys, whatever page shows: Ctrl+, opens the settings and Ctrl+H the history, as the
  // home page's buttons do (once: not over the same page already showing), and Ctrl+Q closes the
  // window as its close button does, which ends the program when it is the last window.
  for (const auto& [key, route] :
       {std::pair{Qt::Key_Comma, routes::settings}, std::pair{Qt::Key_H, routes::history}}) {
    auto* pageKey = new QShortcut(QKeySequence(Qt::ControlModifier | key), application);
    pageKey->setAutoRepeat(false);
    QObject::connect(pageKey, &QShortcut::activated, navigator, [navigator, route] {
      if (navigator->currentSettings().name != route) navigator->pushNamed(route);
    });
  }
  auto* quitKey = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q), application);
  quitKey->setAutoRepeat(false);
  QObject::connect(quitKey, &QShortcut::activated, application,
                   [application] { application->window()->close(); });

  auto* historyScope = new platform::Scope<HistoryBloc>(_historyStateMachine, application);
  historyScope->setObjectName("historyScope");
  auto* bellActionsScope = new platform::Scope<PreferencesPage::BellActions>(_bellActions, historyScope);
  bellActionsScope->setObjectName("bellActionsScope");
  // Beside the bell's actions, for the preferences page alone.
  auto* deskSignalsScope = new platform::Scope<DeskSignalsInForce>(_deskSignals, bellActionsScope);
  deskSignalsScope->setObjectName("deskSignalsScope");
  auto* preferencesScope = new platform::Scope<PreferencesBloc>(_preferencesStateMachine, deskSignalsScope);
  preferencesScope->setObjectName("preferencesScope");
  // The other features read the preferences in force through the settings' domain alone.
  auto* preferencesInForceScope = new platform::Scope<PreferencesInForce>(
      std::shared_ptr<PreferencesInForce>(_preferencesStateMachine), preferencesScope);
  preferencesInForceScope->setObjectName("preferencesInForceScope");
  auto* settingsScope = new platform::Scope<SettingsBloc>(_settingsStateMachine, preferencesInForceScope);
  // The other features read the settings in force through the settings' domain alone.
  auto* inForceScope =
      new platform::Scope<SettingsInForce>(std::shared_ptr<SettingsInForce>(_settingsStateMachine), settingsScope);
  inForceScope->setObjectName("settingsInForceScope");
  auto* timerScope = new platform::Scope<TimerBloc>(_timerStateMachine, inForceScope, parent);
  timerScope->setObjectName("timerScope");
  settingsScope->setObjectName("settingsScope");
  return timerScope;
}

}  // namespace kestrow
