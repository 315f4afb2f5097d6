/*
 * Turns an environment into the paths of the history database and of the phases waiting for it,
 * and makes the database's folder when asked. Both paths fall back to a place under the home
 * folder, and preparing the history's path starts from the same computation that merely names it,
 * so the two agree.
 */
#include "features/history/data/datasources/history_location.h"

#include <QDir>
#include <QFileInfo>

#include "features/history/data/datasources/private_files.h"

namespace kestrow {

QString historyDatabasePath(const QProcessEnvironment& environment) {
  QString base = environment.value("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    // With HOME=/home/u this gives /home/u/.local/share; Qt's own home path serves only when the
    // given environment has no HOME.
    base = environment.value("HOME", QDir::homePath()) + "/.local/share";
  }
  return QDir::cleanPath(base + "/Kestrow/history.sqlite");
}

QString waitingPhasesPath(const QProcessEnvironment& environment) {
  QString base = environment.value("XDG_STATE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = environment.value("HOME", QDir::homePath()) + "/.local/state";
  }
  return QDir::cleanPath(base + "/Kestrow/pending-phases.json");
}

HistoryResult<QString> prepareHistoryDatabasePath(const QProcessEnvironment& environment) {
  const QString path = historyDatabasePath(environment);
  const QString folder = QFileInfo(path).path();
  if (auto problem = private_files::makeFolders(folder, "The history folder")) return *problem;
  // makeFolders passes over a name that already exists, whatever it is, so a regular file at the
  // folder's place shows only here.
  if (!QFileInfo(folder).isDir()) {
    return HistoryProblem{HistoryProblem::Kind::unavailable,
                          "The history folder " + folder.toStdString() + " is not a folder."};
  }
  return path;
}

}  // namespace kestrow
