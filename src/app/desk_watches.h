#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <string>

#include "features/timer/presentation/presence/desk_follower.h"
#include "platform/presence/idle_watch.h"

namespace kestrow {

// An idle watch and where its signals come from, for the person.
struct IdleSource {
  std::shared_ptr<platform::IdleWatch> watch;
  std::string name;
};

// Whether the desktop itself is X11: Qt runs on "xcb" (`platformName` as QGuiApplication has it)
// and the session is not a Wayland one. Under Xwayland the X server sees only the input its own
// clients get, so its idle time would grow while the person types into every other window.
bool onX11Desktop(const QString& platformName, const QProcessEnvironment& environment);

// The idle watch for the desktop Kestrow runs on (see ChosenIdleWatch): XSync on an X11 desktop;
// on Wayland the compositor's idle notifications, GNOME's idle monitor or the screensaver; where
// none works, one that is not available and watches nothing.
IdleSource makeIdleWatch(const QString& platformName,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The desktop's watches of the person at the desk: the idle watch above; the screen lock from
// logind (on the system bus, which DBUS_SYSTEM_BUS_ADDRESS may name) and the screensavers on the
// session bus; sleep from logind. The bus watches are started: what they find is known once the
// buses answer.
DeskFollower::Watches makeDeskWatches(const QString& platformName);

}  // namespace kestrow
