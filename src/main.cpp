#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <exception>

#include "app/injection_container.h"
#include "app/startup.h"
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
  QApplication::setDesktopFileName(KESTROW_APP_ID);
  QApplication::setWindowIcon(QIcon(":/icons/kestrow.png"));

  bool failed = false;
  auto startup = [&failed]() -> QCoro::Task<> {
    try {
      co_await kestrow::startKestrow(kestrow::sl, *kestrow::platform::sharedWindowManager(), &kestrow::runKestrowApp);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "kestrow: could not start: %s\n", error.what());
      failed = true;
    } catch (...) {
      std::fprintf(stderr, "kestrow: could not start: an unknown error\n");
      failed = true;
    }
    // Leaves the event loop once it runs (a failure may come before it has started).
    if (failed) QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
  }();
  return QApplication::exec();
}
