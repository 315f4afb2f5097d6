// The yardstick for start-up and memory: an empty Qt window of Kestrow's size, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare Qt window");
  window.resize(980, 660);
  window.show();
  return QApplication::exec();
}
