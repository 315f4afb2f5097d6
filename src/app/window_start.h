#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrow {

// Why no window can be opened before Qt is even asked: no display is named, neither in
// `environment` (DISPLAY, WAYLAND_DISPLAY, WAYLAND_SOCKET, QT_QPA_PLATFORM) nor by Qt's own
// -platform or -display among `words` (the words after the program's name). Nothing when Qt may
// try; whether it then can, QtStartGuard tells.
std::optional<QString> noWindowReason(const QStringList& words, const QProcessEnvironment& environment);

// While it lives, around the making of the application object: Qt ends the program with abort()
// and a page of advice when its platform cannot start (an unknown -platform, a -display nobody
// answers on, a compositor gone). Here that end says why in one line instead and exits with
// status 1, as every failure of the program does. Qt's messages meanwhile are held back, to be
// given on as usual once the guard goes.
class QtStartGuard {
 public:
  QtStartGuard();
  ~QtStartGuard();
  QtStartGuard(const QtStartGuard&) = delete;
  QtStartGuard& operator=(const QtStartGuard&) = delete;
};

}  // namespace kestrow
