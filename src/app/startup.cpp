#include "app/startup.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include "app/app.h"
#include "app/bell_actions.h"
#include "app/do_not_disturb.h"
#include "app/desk_watches.h"
#include "features/timer/presentation/session/bell_preparer.h"
#include "app/history_follower.h"
#include "app/injection_container.h"
#include "app/phase_recording.h"
#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "features/timer/presentation/pages/focus_home_page.h"
#include "features/timer/presentation/remote/timer_remote.h"
#include "features/timer/presentation/remote/timer_status_icon.h"
#include "features/timer/presentation/steering/timer_steering.h"
#include "features/timer/data/datasources/timer_local_datasource.h"
#include "features/timer/presentation/session/session_keeper.h"
#include "platform/tray/dbus_status_notifier_item.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/window/shared_main_window.h"
#include "platform/window/window_buttons.h"
#include "remote/timer_bus_object.h"

namespace kestrow {

namespace {

// The session's icon in the panel, kept as long as the frame.
class StatusIconHolder final : public QObject {
 public:
  StatusIconHolder(std::shared_ptr<TimerBloc> timer, std::shared_ptr<TimerRemote> remote, QDBusConnection bus,
                   QWidget* frame)
      : QObject(frame),
        _item(std::move(bus), KestrowApp::applicationId),
        _icon(
            std::move(timer), std::move(remote), _item,
            [] { bringWindowForward(); },
            [] { platform::sharedMainWindow().close(); }) {}

 private:
  platform::DBusStatusNotifierItem _item;
  TimerStatusIcon _icon;
};

// Holds other programs' notifications back during focus as the preferences ask, from the session
// as it stands now (taken up from the last run already), until the frame goes or Kestrow quits.
// First it puts back what a run that ended while holding left noted. Only the Kestrow that keeps
// the session does either: the note lies beside the session file, which a second Kestrow leaves
// alone.
void followDoNotDisturb(const std::shared_ptr<TimerBloc>& timer, const std::shared_ptr<PreferencesBloc>& preferences,
                        QWidget* frame) {
  if (!sl.isRegistered<platform::NotificationHold>() || !sl.isRegistered<SessionKeeper>() ||
      sl.get<SessionKeeper>()->heldElsewhere()) {
    return;
  }
  const auto* sessionFile = dynamic_cast<const TimerLocalDataSourceImpl*>(sl.get<TimerLocalDataSource>().get());
  const std::string notePath = DoNotDisturbFollower::notePathBeside(
      sessionFile != nullptr ? sessionFile->path() : TimerLocalDataSourceImpl::defaultPath());
  const auto report = [](const std::string& problem) {
    std::fprintf(stderr, "kestrow: %s\n", problem.c_str());
    std::fflush(stderr);
  };
  auto hold = sl.get<platform::NotificationHold>();
  DoNotDisturbFollower::putBackLeftOver(*hold, notePath, report);
  auto follower = std::make_shared<DoNotDisturbFollower>(
      timer->state(),
      [weak = std::weak_ptr(timer)](std::function<void(const SessionRecord&)> listener) {
        const auto bloc = weak.lock();
        return bloc ? bloc->subscribeRecords(std::move(listener)) : platform::Subscription();
      },
      *preferences, std::move(hold), notePath, report);
  // Let go of as Kestrow quits, whether or not the frame goes first; kept for as long as the frame.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, frame,
                   [follower] { follower->quit(); });
}

}  // namespace

QCoro::Task<> startKestrow(platform::ServiceLocator& registry, platform::WindowManager& windowManager,
                           RunApp runApp) {
  co_await windowManager.ensureInitialized();
  co_await initDependencies(registry);
  co_await registry.get<NotificationService>()->initialize();
  co_await registry.get<WindowService>()->configureMainWindow();

  auto settingsStateMachine = registry.get<SettingsBloc>();
  settingsStateMachine->add(SettingsRequested{});
  // The preferences load beside the settings, not waited for either: until they are in, the
  // defaults are in force.
  registry.get<PreferencesBloc>()->add(PreferencesRequested{});
  // The bell rung is the one the preferences choose, from the first phase change on.
  auto bellFollowing = std::make_shared<platform::Subscription>(
      followBellPreference(*registry.get<PreferencesBloc>(), registry.get<AudioService>()));
  registry.registerLazySingleton<platform::Subscription>([bellFollowing] { return bellFollowing; });
  auto timerStateMachine = registry.get<TimerBloc>();
  // The session of the last run, taken up before the first screen; the keeper then stores every
  // change of the session for as long as the program runs.
  const auto report = [](const std::string& problem) {
    std::fprintf(stderr, "kestrow: %s\n", problem.c_str());
    std::fflush(stderr);
  };
  auto keeper = std::make_shared<SessionKeeper>(timerStateMachine, registry.get<TimerRepository>(),
                                                registry.get<platform::Clock>(), report);
  registry.registerLazySingleton<SessionKeeper>([keeper] { return keeper; });
  // Every phase that ends goes into the history, told by the timer as the keeper's restore is.
  auto recording =
      std::make_shared<PhaseRecording>(*timerStateMachine, *keeper, std::make_shared<PhaseRecorder>(report));
  registry.registerLazySingleton<PhaseRecording>([recording] { return recording; });
  // The history comes once the window is up (runKestrowApp), or earlier when a phase that ended
  // must be recorded before the session is stored.
  if (registry.isRegistered<HistoryRepository>()) {
    recording->recorder().expectHistory([&registry] { return registry.get<HistoryRepository>(); });
  }
  if (const auto restored = keeper->restore()) {
    if (const auto message = SessionKeeper::whileClosedMessage(*restored, timerStateMachine->state())) {
      [[maybe_unused]] auto posting = registry.get<NotificationService>()->showPhaseNotification(
          SessionKeeper::whileClosedTitle, *message, timerStateMachine->settings().notificationsEnabled());
    }
  }
  runApp(std::move(timerStateMachine), std::move(settingsStateMachine));
}

void runKestrowApp(std::shared_ptr<TimerBloc> timerStateMachine,
                   std::shared_ptr<SettingsBloc> settingsStateMachine, FrameLinks links) {
  auto remote = std::make_shared<TimerRemote>(timerStateMachine, settingsStateMachine, sl.get<PreferencesBloc>());
  auto timer = timerStateMachine;
  // The window's, the menu's and the notifications' skip, extend and start go to the timer.
  timer->setSteering(std::make_shared<TimerSteering>(timer));
  auto history = sl.get<HistoryBloc>();
  auto preferences = sl.get<PreferencesBloc>();
  KestrowApp app(std::move(timerStateMachine), std::move(settingsStateMachine), history, preferences);
  app.setBellActions(bellActions(sl.get<AudioService>()));
  // The person at the desk, followed for the timer while focus pauses when they are away; the
  // frame's scope keeps it for the preferences page, and as long as the frame.
  app.setDeskSignals(std::make_shared<DeskFollower>(preferences, *sl.get<DeskFollower::Watches>(),
                                                    sl.get<platform::Clock>(), DeskFollower::linkTo(timer)));
  auto& window = platform::sharedMainWindow();
  window.setWindowTitle(KestrowApp::title);
  QWidget* frame = app.build();
  window.setContent(frame);

  // A start from outside takes the target the setup panel shows.
  QPointer<FocusHomePage> home = frame->findChild<FocusHomePage*>();
  remote->setShownTarget([home]() -> std::optional<std::int64_t> {
    if (!home) return std::nullopt;
    return home->targetMinutes();
  });
  // Only the instance that holds the name is reached over the bus.
  if (links.instance != nullptr && links.instance->role() == platform::SingleInstance::Role::primary) {
    new TimerBusObject(remote, *links.instance);
    new StatusIconHolder(timer, remote, links.instance->bus(), frame);
  }

  // A second Kestrow of the user's (in another desktop session) runs sessions of its own that are
  // not kept: its page says so, as its stderr did.
  if (sl.isRegistered<SessionKeeper>()) {
    if (const auto& elsewhere = sl.get<SessionKeeper>()->heldElsewhere(); elsewhere && home) {
      platform::showSnackBar(home, QString::fromStdString(SessionKeeper::heldElsewhereMessage(*elsewhere)),
                             std::chrono::seconds(12));
    }
  }

  auto dayStartFollowing = std::make_shared<platform::Subscription>(followDayStart(preferences, history));
  QObject::connect(frame, &QObject::destroyed, [dayStartFollowing] { dayStartFollowing->cancel(); });
  new HistoryFollower(timer, std::move(history), frame);
  // What was wrong with the stored preferences is said on stderr too, once per reading (their
  // page shows it as well): a bad value runs at its default, and the person should know.
  auto problemsHeard =
      std::make_shared<platform::Subscription>(preferences->subscribe([](const PreferencesState& state) {
        if (const auto* loaded = std::get_if<PreferencesLoaded>(&state)) {
          for (const auto& problem : loaded->problems) std::fprintf(stderr, "kestrow: %s\n", problem.c_str());
          std::fflush(stderr);
        }
      }));
  QObject::connect(frame, &QObject::destroyed, [problemsHeard] { problemsHeard->cancel(); });
  new BellPreparer(timer, sl.get<AudioService>(), *sl.get<platform::Timers>(), frame);
  if (sl.isRegistered<platform::DesktopQuiet>()) {
    auto quietFollowing = followDesktopQuiet(sl.get<platform::DesktopQuiet>(), sl.get<AudioService>());
    QObject::connect(frame, &QObject::destroyed, [quietFollowing] {});
  }
  followDoNotDisturb(timer, preferences, frame);

  // The history opens once the window is up: a long one takes a moment to check.
  QTimer::singleShot(std::chrono::milliseconds(300), frame, [] {
    if (sl.isRegistered<PhaseRecording>() && sl.isRegistered<HistoryRepository>()) {
      sl.get<PhaseRecording>()->recorder().setHistory(sl.get<HistoryRepository>());
    }
  });

  auto* buttons = frame->findChild<platform::WindowButtons*>();
  const auto* buttonLayout = links.buttonLayout;
  if (buttonLayout == nullptr || buttons == nullptr) return;
  buttons->setButtonLayout(buttonLayout->layout());
  QObject::connect(buttonLayout, &platform::DesktopButtonLayout::changed, buttons,
                   [buttons, buttonLayout] { buttons->setButtonLayout(buttonLayout->layout()); });
}

}  // namespace kestrow
