#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QPixmapCache>
#include <QTimer>

#include <cstdio>
#include <exception>

#include "app/app.h"
#include "app/injection_container.h"
#include "app/startup.h"
#include "platform/desktop/desktop_button_layout.h"
#include "platform/instance/single_instance.h"
#include "platform/window/shared_main_window.h"

namespace {

// Qt aborts with a long message when it finds no display; say it in one line instead.
bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!hasDisplay()) {
    std::fprintf(stderr, "kestrow: no display found (set DISPLAY or WAYLAND_DISPLAY to run Kestrow)\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kestrow");
  QApplication::setOrganizationName("Kestrow");
  QApplication::setDesktopFileName(kestrow::KestrowApp::applicationId);
  QApplication::setWindowIcon(QIcon(":/icons/kestrow.png"));

  // One Kestrow per desktop session: a second launch shows the running one's window and leaves.
  kestrow::platform::SingleInstance instance(QDBusConnection::sessionBus(), kestrow::KestrowApp::applicationId);
  bool started = false;
  // A request during start-up needs nothing: the window is about to be shown anyway.
  instance.setActivationHandler([&started] {
    if (!started) return;
    [[maybe_unused]] auto showing = kestrow::platform::sharedWindowManager()->show();
  });

  // Where the desktop puts the window buttons, asked for early so that the answer is usually in
  // before the frame is built; a later answer moves them.
  kestrow::platform::DesktopButtonLayout buttonLayout(
      QDBusConnection::sessionBus(), kestrow::platform::DesktopButtonLayout::Environment::ofThisProcess());
  buttonLayout.start();

  // A named lambda, so that what it captures outlives the coroutine's suspensions (a temporary's
  // captures would be gone after the first).
  const auto startUp = [&instance, &started, &buttonLayout]() -> QCoro::Task<> {
    int exitCode = 1;
    try {
      if (co_await instance.claim() == kestrow::platform::SingleInstance::Role::secondary) {
        exitCode = 0;
      } else {
        co_await kestrow::startKestrow(
            kestrow::sl, *kestrow::platform::sharedWindowManager(),
            [&buttonLayout, &instance](std::shared_ptr<kestrow::TimerBloc> timer,
                                       std::shared_ptr<kestrow::SettingsBloc> settings) {
              kestrow::runKestrowApp(std::move(timer), std::move(settings),
                                     {.buttonLayout = &buttonLayout, .instance = &instance});
            });
        started = true;
        // The window icon's scaled copies went into the pixmap cache when the window was shown;
        // dropping them now spares the idle program the cache's clean-up wakeup half a minute later.
        QPixmapCache::clear();
        co_return;
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "kestrow: could not start: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "kestrow: could not start: an unknown error\n");
    }
    // Leaves the event loop once it runs (this may come before it has started).
    QTimer::singleShot(0, [exitCode] { QCoreApplication::exit(exitCode); });
  };
  auto startup = startUp();
  return QApplication::exec();
}
