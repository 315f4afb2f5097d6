#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <cstdio>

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

  QWidget window;
  window.setWindowTitle("Kestrow");
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0xFF111418));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.resize(980, 660);
  window.show();
  return QApplication::exec();
}
