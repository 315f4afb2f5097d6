#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace kestrow::platform {

// Where a notification server would find the icon called `name`: in the hicolor theme (the one
// every icon theme falls back to, where programs install their icons) under each of the XDG data
// folders ($XDG_DATA_HOME, else ~/.local/share, then $XDG_DATA_DIRS, else /usr/local/share and
// /usr/share), in ~/.icons, or among the unthemed pixmaps. Empty when it is in none of them, as
// for a program run from its build.
QString installedIconFile(const QString& name, const QProcessEnvironment& environment);

}  // namespace kestrow::platform
