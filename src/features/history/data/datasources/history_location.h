#pragma once

#include <QProcessEnvironment>
#include <QString>

#include "features/history/domain/entities/history_problem.h"

namespace kestrow {

// Where the history file lives: $XDG_DATA_HOME/Kestrow/history.sqlite, with ~/.local/share when
// XDG_DATA_HOME is unset, empty or not an absolute path (the base directory rules say to ignore
// such a value). Computes only; nothing is created.
QString historyDatabasePath(const QProcessEnvironment& environment);

// The same path, after making its folder (and any missing folder above it) with mode 0700, as
// the base directory rules ask; a folder that already exists keeps its mode. A problem when the
// folder cannot be made.
HistoryResult<QString> prepareHistoryDatabasePath(const QProcessEnvironment& environment);

}  // namespace kestrow
