/*
 * Works out where the history file belongs from environment variables and, on request, creates the
 * folders leading to it before handing back that same path. Failures are returned as a
 * HistoryProblem rather than thrown, with errno deciding between read-only and unavailable.
 */
#include "features/history/data/datasources/history_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kestrow {

QString historyDatabasePath(const QProcessEnvironment& environment) {
  QString base = environment.value("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = environment.value("HOME", QDir::homePath()) + "/.local/share";
  }
  return QDir::cleanPath(base + "/Kestrow/history.sqlite");
}

HistoryResult<QString> prepareHistoryDatabasePath(const QProcessEnvironment& environment) {
  const QString path = historyDatabasePath(environment);
  const QString folder = QFileInfo(path).path();
  // Made one level at a time, so that each folder Kestrow makes gets 0700 and none that exists
  // has its mode changed.
  QString partial;
  for (const QString& part : folder.split('/', Qt::SkipEmptyParts)) {
    partial += '/' + part;
    const QByteArray native = QFile::encodeName(partial);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
      return HistoryProblem{
          errno == EACCES || errno == EROFS || errno == EPERM ? HistoryProblem::Kind::readOnly
                                                              : HistoryProblem::Kind::unavailable,
          "The history folder " + folder.toStdString() + " cannot be made: " + std::strerror(errno) + "."};
    }
  }
  // mkdir reports EEXIST for a plain file of that name as well as for a folder, and the loop lets
  // both pass. This check tells them apart, so a file sitting where the folder belongs is reported
  // here.
  if (!QFileInfo(folder).isDir()) {
    return HistoryProblem{HistoryProblem::Kind::unavailable,
                          "The history folder " + folder.toStdString() + " is not a folder."};
  }
  return path;
}

}  // namespace kestrow
