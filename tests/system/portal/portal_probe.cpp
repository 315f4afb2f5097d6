// Asks the session bus's file chooser portal where to save, over a window of its own on the X
// display, and prints what came back: the window's id, then the answer, one line each. For the
// test script, which starts the real portal and answers its dialog.
//
//   portal_probe FOLDER NAME        where to save NAME, starting in FOLDER
//   portal_probe FOLDER --open      which sound file to open, starting in FOLDER
//
// prints "window 0x..." once the window shows, then "chosen PATH", "cancelled" or
// "unavailable WHY".
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "platform/ui/file_chooser_portal.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: portal_probe FOLDER NAME|--open\n");
    return 2;
  }
  QWidget window;
  window.setWindowTitle(QStringLiteral("Kestrow portal probe"));
  window.resize(400, 300);
  window.show();
  int status = 0;
  QTimer::singleShot(0, [&] {
    const QString parent = kestrow::platform::portalParentWindow(&window);
    std::printf("window %s\n", qPrintable(parent));
    std::fflush(stdout);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const auto answer =
        name == QLatin1String("--open")
            ? kestrow::platform::openFileThroughPortal(
                  QDBusConnection::sessionBus(), parent,
                  {QStringLiteral("Choose a bell"), folder, QStringLiteral("Sound files (*.wav *.ogg)")})
            : kestrow::platform::saveFileThroughPortal(
                  QDBusConnection::sessionBus(), parent,
                  {QStringLiteral("Export history"), QDir(folder).filePath(name),
                   QStringLiteral("CSV files (*.csv)")});
    using Kind = kestrow::platform::PortalAnswer::Kind;
    switch (answer.kind) {
      case Kind::chosen:
        std::printf("chosen %s\n", qPrintable(answer.path));
        break;
      case Kind::cancelled:
        std::printf("cancelled\n");
        break;
      case Kind::unavailable:
        std::printf("unavailable %s\n", qPrintable(answer.why));
        status = 1;
        break;
    }
    std::fflush(stdout);
    application.quit();
  });
  application.exec();
  return status;
}
