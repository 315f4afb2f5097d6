/*
 * Loads, saves and deletes the one stored session at _path, turning file and format failures into
 * messages for the caller. Reading goes through a size-limited file read and then the JSON parser;
 * a failure in either tries to move the file aside before the problem is returned. Writing makes
 * the folder first and then swaps in the whole file.
 */
#include "features/timer/data/datasources/timer_local_datasource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "features/timer/data/models/stored_session_json.h"
#include "platform/support/small_file.h"

namespace kestrow {

namespace {

QString qtPath(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

TimerLocalDataSourceImpl::TimerLocalDataSourceImpl(std::string path) : _path(std::move(path)) {}

std::string TimerLocalDataSourceImpl::defaultPath() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
  return (base + QStringLiteral("/Kestrow/session.json")).toStdString();
}

StoredSessionRead TimerLocalDataSourceImpl::readSession() {
  const auto read = platform::readSmallFile(_path, largestFile, "a session file");
  // An absent file is the normal empty case, so it is neither a problem nor set aside.
  if (std::holds_alternative<platform::NoFile>(read)) return NoStoredSession{};
  std::string problem;
  if (const auto* fileProblem = std::get_if<platform::FileProblem>(&read)) {
    problem = fileProblem->message;
  } else {
    auto parsed = storedSessionFromJson(std::get<std::string>(read));
    if (auto* session = std::get_if<StoredSession>(&parsed)) return std::move(*session);
    problem = "the session in " + _path + " makes no sense: " + std::get<StoredSessionFormatError>(parsed).message;
  }
  // The move happens while the message is built, so the text gives both the cause and where the
  // file is now.
  return SessionStoreProblem{problem + "; " + _setAside()};
}

std::string TimerLocalDataSourceImpl::_setAside() {
  const QString from = qtPath(_path);
  QString to = from + QStringLiteral(".bad");
  // exists() follows links and is false for a dangling one, hence isSymLink. The names tried are
  // .bad, then .bad.1 to .bad.99; with all 100 taken the file stays put.
  for (int n = 1; QFileInfo::exists(to) || QFileInfo(to).isSymLink(); ++n) {
    if (n > 99) return "it is left where it is (too many set aside already)";
    to = from + QStringLiteral(".bad.%1").arg(n);
  }
  if (!QFile::rename(from, to)) return "it could not be moved aside and is left where it is";
  return "it is kept as " + to.toStdString();
}

std::optional<SessionStoreProblem> TimerLocalDataSourceImpl::writeSession(const StoredSession& session) {
  const QString path = qtPath(_path);
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return SessionStoreProblem{"cannot make the folder " + folder.toStdString()};
  QSaveFile file(path);
  const std::string text = storedSessionToJson(session);
  // commit() replaces the old file, so it must come last, after every byte was accepted. On an
  // earlier failure the QSaveFile is destroyed uncommitted and the old file remains.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
      !file.commit()) {
    return SessionStoreProblem{"cannot write the session to " + _path + ": " + file.errorString().toStdString()};
  }
  return std::nullopt;
}

std::optional<SessionStoreProblem> TimerLocalDataSourceImpl::removeSession() {
  QFile file(qtPath(_path));
  // Nothing to remove counts as success, but a dangling link is still removed.
  if (!file.exists() && !QFileInfo(qtPath(_path)).isSymLink()) return std::nullopt;
  if (!file.remove()) {
    return SessionStoreProblem{"cannot remove the session file " + _path + ": " + file.errorString().toStdString()};
  }
  return std::nullopt;
}

}  // namespace kestrow
