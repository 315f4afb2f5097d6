#pragma once

#include <QProcessEnvironment>
#include <QString>

#include "features/history/domain/entities/history_problem.h"

namespace kestrow {

// Where the history file lives: $XDG_DATA_HOME/Kestrow/history.sqlite, with ~/.local/share when
// XDG_DATA_HOME is unset, empty or not an absolute path (the base directory rules say to ignore
// such a value). Computes only; nothing is created.
QString historyDatabasePath(const QProcessEnvironment& environment);

// Where the phases that wait for the history are kept, beside the session:
// $XDG_STATE_HOME/Kestrow/pending-phases.json, with ~/.local/state when XDG_STATE_HOME is unset,
// empty or not an absolute path. Computes only.
QString waitingPhasesPath(const QProcessEnvironment& environment);

// The history's path, after making its folder (and any missing folder above it) with mode 0700, as
// the base directory rules ask; a folder that already exists keeps its mode. A problem when the
// folder cannot be made.
HistoryResult<QString> prepareHistoryDatabasePath(const QProcessEnvironment& environment);

}  // namespace kestrow
