#pragma once

#include <QString>

#include "timer_proxy.h"

namespace kestrow::bus {

// Where the running Kestrow answers on the session bus: the name its instance holds (the
// application's id) and the object made from that name, which carries the application's
// interface and the timer's (named as io.github.kestrow.Kestrow.Timer.xml names it).
inline const QString service = QStringLiteral("io.github.kestrow.Kestrow");
inline const QString objectPath = QStringLiteral("/io/github/kestrow/Kestrow");
inline const QString timerInterface = QString::fromLatin1(TimerProxy::staticInterfaceName());
inline const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace kestrow::bus
