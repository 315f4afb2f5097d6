#pragma once

#include <QString>

namespace kestrow::bus {

// Where the running Kestrow answers on the session bus: the name its instance holds (the
// application's id) and the object made from that name, which carries the application's
// interface and the timer's.
inline const QString service = QStringLiteral("io.github.kestrow.Kestrow");
inline const QString objectPath = QStringLiteral("/io/github/kestrow/Kestrow");
inline const QString timerInterface = QStringLiteral("io.github.kestrow.Kestrow.Timer");
inline const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace kestrow::bus
