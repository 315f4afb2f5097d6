#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

#include "remote/command_line.h"

namespace kestrow {

// Carries out every command but openWindow and history over `bus`, printing to `out` and `err`; returns the
// exit status. `launch` opens Kestrow (for a start while it is not running) and says why it could
// not, or nothing when it could.
int runCommand(const Command& command, QDBusConnection bus, std::FILE* out, std::FILE* err,
               const std::function<std::optional<QString>()>& launch);

}  // namespace kestrow
