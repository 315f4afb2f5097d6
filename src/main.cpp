#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QIcon>
#include <QPixmapCache>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

#include <unistd.h>

#include "app/app.h"
#include "app/injection_container.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "app/window_start.h"
#include "features/history/data/datasources/history_location.h"
#include "platform/desktop/desktop_button_layout.h"
#include "platform/instance/single_instance.h"
#include "platform/window/shared_main_window.h"
#include "remote/bus_client.h"
#include "remote/command_line.h"
#include "remote/history_export.h"

namespace {

// The command line: Kestrow's remote control, needing a session bus but no display.
int runCommandLine(int argc, char* argv[], const QStringList& words) {
  QCoreApplication app(argc, argv);
  // A reader that goes away (`kestrow status --follow | head -1`) ends the output, not the program
  // by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const auto parsed = kestrow::parseCommandLine(words);
  if (const auto* error = std::get_if<kestrow::UsageError>(&parsed)) {
    std::fprintf(stderr, "kestrow: %s\nTry 'kestrow --help'.\n", qUtf8Printable(error->message));
    return kestrow::exitStatus::badUsage;
  }
  const auto& command = std::get<kestrow::Command>(parsed);
  if (command.kind == kestrow::Command::Kind::help) {
    std::fputs(qUtf8Printable(kestrow::usageText()), stdout);
    return kestrow::exitStatus::done;
  }
  if (command.kind == kestrow::Command::Kind::version) {
    std::printf("kestrow %s\n", KESTROW_VERSION);
    return kestrow::exitStatus::done;
  }
  // The history is read from its file: no bus, and no running Kestrow, needed.
  if (command.kind == kestrow::Command::Kind::history) {
    return kestrow::exportHistory(command, kestrow::historyDatabasePath(QProcessEnvironment::systemEnvironment()),
                                  stdout, stderr);
  }
  return kestrow::runCommand(command, QDBusConnection::sessionBus(), stdout, stderr, []() -> std::optional<QString> {
    // Said now rather than after waiting in vain for a window that could never open.
    if (const auto reason = kestrow::noWindowReason({}, QProcessEnvironment::systemEnvironment())) {
      return QStringLiteral("cannot open a window: %1").arg(*reason);
    }
    // Opened as a launcher opens it: holding none of this command's output, so that a caller
    // reading it (`$(kestrow start 25)`) is not kept waiting for as long as Kestrow runs.
    QProcess window;
    window.setProgram(QCoreApplication::applicationFilePath());
    window.setStandardInputFile(QProcess::nullDevice());
    window.setStandardOutputFile(QProcess::nullDevice());
    window.setStandardErrorFile(QProcess::nullDevice());
    if (!window.startDetached()) return QStringLiteral("could not open Kestrow");
    return std::nullopt;
  });
}

// The window icon costs a few milliseconds (its PNG read, the image formats looked up, the copies
// scaled for the window manager) that need not come before the window first shows: it is set once
// the first paint has gone out, and the scaled copies are then dropped from the pixmap cache,
// which spares the idle program the cache's clean-up wakeup half a minute later.
class WindowIconAfterFirstPaint : public QObject {
 public:
  explicit WindowIconAfterFirstPaint(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrow.png")));
        QPixmapCache::clear();
        deleteLater();
      });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QStringList words;
  for (int i = 1; i < argc; ++i) words.append(QString::fromLocal8Bit(argv[i]));
  if (kestrow::isCommandLine(words)) return runCommandLine(argc, argv, words);

  // Qt aborts with a long message when it finds no display; say it in one line instead. (A Wayland
  // compositor that starts a program itself may hand it a connection already made, WAYLAND_SOCKET,
  // instead of naming its socket.)
  if (const auto reason = kestrow::noWindowReason(words, QProcessEnvironment::systemEnvironment())) {
    std::fprintf(stderr, "kestrow: %s\n", qUtf8Printable(*reason));
    return kestrow::exitStatus::failed;
  }
  // A display named but not there, or a platform Qt cannot start, ends here in one line too.
  auto startGuard = std::make_unique<kestrow::QtStartGuard>();
  QApplication app(argc, argv);
  startGuard.reset();
  // What Qt did not take as its own options is nothing Kestrow knows.
  if (const QStringList left = QCoreApplication::arguments().mid(1); !left.isEmpty()) {
    std::fprintf(stderr, "kestrow: unknown option '%s'\nTry 'kestrow --help'.\n",
                 qUtf8Printable(left.front().left(40)));
    return kestrow::exitStatus::badUsage;
  }
  QApplication::setApplicationName("Kestrow");
  QApplication::setOrganizationName("Kestrow");
  QApplication::setDesktopFileName(kestrow::KestrowApp::applicationId);
  // A logout's SIGTERM and a terminal's Ctrl+C close Kestrow as Ctrl+Q does; the quit covers a
  // signal that comes before the window is up.
  const kestrow::TerminationSignals terminationSignals([] {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });

  // One Kestrow per desktop session: a second launch shows the running one's window and leaves.
  kestrow::platform::SingleInstance instance(QDBusConnection::sessionBus(), kestrow::KestrowApp::applicationId);
  bool started = false;
  // A request during start-up needs nothing: the window is about to be shown anyway.
  instance.setActivationHandler([&started] {
    if (!started) return;
    kestrow::bringWindowForward();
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
        new WindowIconAfterFirstPaint(qApp);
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
  const int status = QApplication::exec();
  // The name goes at once (after the Quitting said on the bus as the loop ended, and before
  // anything below can hang), so that followers know Kestrow has gone.
  instance.leave();
  // Qt's Wayland client can wait for ever on its event thread while it takes the connection down
  // (seen on sway, a few quits in a hundred). Everything of Kestrow's is kept by now: the session
  // file at every change, the history closed as the event loop quit. So on Wayland the process ends
  // here, without that teardown, and a quit always quits.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) {
    std::fflush(nullptr);
    _exit(status);
  }
  return status;
}
