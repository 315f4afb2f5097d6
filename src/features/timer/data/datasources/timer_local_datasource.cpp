/*
 * Keeps a single session in one file on disk and hands every outcome back as a value for the
 * caller. The claim comes first: it takes the process lock, which the object then holds, and
 * clears away temporary files. Reading sorts what it finds into none, a session or a problem, and
 * tries to move a bad file aside, unless it is a symbolic link. The other calls do not check that
 * the claim succeeded, so the caller has to act on its answer.
 */
#include "features/timer/data/datasources/timer_local_datasource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>

#include "features/timer/data/models/stored_session_json.h"
#include "platform/support/small_file.h"

namespace kestrow {

namespace {

QString qtPath(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

TimerLocalDataSourceImpl::TimerLocalDataSourceImpl(std::string path) : _path(std::move(path)) {}

std::string TimerLocalDataSourceImpl::defaultPath() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative base would make the file depend on the folder the process was started in.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
  return (base + QStringLiteral("/Kestrow/session.json")).toStdString();
}

SessionClaim TimerLocalDataSourceImpl::claimSession() {
  // A repeated claim answers from the lock already held and does not try to take it a second time.
  if (_lock) return SessionOwned{};
  auto taking = platform::ProcessLock::take(_path);
  if (auto* held = std::get_if<platform::ProcessLock::HeldElsewhere>(&taking)) {
    const std::string who =
        held->pid ? "another Kestrow (process " + std::to_string(*held->pid) + ")" : "another Kestrow";
    return SessionHeldElsewhere{
        who + " keeps the session in " + _path +
            "; this one neither takes it up nor keeps its own sessions across restarts",
        held->pid ? std::optional<std::int64_t>(*held->pid) : std::nullopt};
  }
  // The lock member stays empty here, so a later claim tries again from the start.
  if (auto* problem = std::get_if<platform::FileProblem>(&taking)) {
    return SessionStoreProblem{"cannot make sure no other Kestrow keeps the session: " + problem->message};
  }
  _lock.emplace(std::move(std::get<platform::ProcessLock>(taking)));
  // With the lock, no one else writes here: whatever temporary file lies beside the session was
  // left by a write cut short.
  auto folder = platform::openFolderForWriting(QFileInfo(qtPath(_path)).absolutePath().toStdString(), false);
  // A folder that cannot be opened only means no tidying: the lock is held already, so the claim
  // still stands.
  if (auto* opened = std::get_if<platform::WritableFolder>(&folder)) {
    platform::removeTemporaryFiles(*opened, QFileInfo(qtPath(_path)).fileName().toStdString(),
                                   std::chrono::seconds(0));
  }
  return SessionOwned{};
}

StoredSessionRead TimerLocalDataSourceImpl::readSession() {
  struct stat named {};
  // lstat looks at the link itself, where stat would report on its target. If it fails, as for a
  // missing file, the read below sorts out why.
  if (lstat(_path.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
    // Not set aside either: it is not Kestrow's to move.
    return SessionStoreProblem{_path +
                               " is a symbolic link, which Kestrow did not make: it is left as it is, and "
                               "no session is taken up from it"};
  }
  const auto read =
      platform::readSmallFile(_path, largestFile, "a session file", platform::FinalLink::refuse);
  if (std::holds_alternative<platform::NoFile>(read)) return NoStoredSession{};
  std::string problem;
  if (const auto* fileProblem = std::get_if<platform::FileProblem>(&read)) {
    problem = fileProblem->message;
  } else {
    auto parsed = storedSessionFromJson(std::get<std::string>(read));
    if (auto* session = std::get_if<StoredSession>(&parsed)) return std::move(*session);
    problem =
        "the session in " + _path + " makes no sense: " + std::get<StoredSessionFormatError>(parsed).message;
  }
  // Both kinds of failure end here: the first half of the sentence says what was wrong, the second
  // what became of the file.
  return SessionStoreProblem{problem + "; " + _setAside()};
}

std::string TimerLocalDataSourceImpl::_setAside() {
  const QString from = qtPath(_path);
  // Where others can write, the file may be someone else's: it is not Kestrow's to move.
  const auto folder = platform::openFolderForWriting(QFileInfo(from).absolutePath().toStdString(), false);
  if (const auto* problem = std::get_if<platform::FileProblem>(&folder)) {
    return "it is left where it is, as " + problem->message;
  }
  QString to = from + QStringLiteral(".bad");
  // The names tried are .bad, then .bad.1 up to .bad.99. The link test is needed too, since
  // exists() follows links and says no for one whose target is gone.
  for (int n = 1; QFileInfo::exists(to) || QFileInfo(to).isSymLink(); ++n) {
    if (n > 99) return "it is left where it is (too many set aside already)";
    to = from + QStringLiteral(".bad.%1").arg(n);
  }
  // QFile::rename does not overwrite, so a file that takes the name after the check above is kept.
  if (!QFile::rename(from, to)) return "it could not be moved aside and is left where it is";
  return "it is kept as " + to.toStdString();
}

std::optional<SessionStoreProblem> TimerLocalDataSourceImpl::writeSession(const StoredSession& session) {
  const auto problem =
      platform::replaceFile(_path, storedSessionToJson(session), {.mode = 0600, .makeFolders = true});
  if (problem) return SessionStoreProblem{"cannot store the session: " + problem->message};
  return std::nullopt;
}

std::optional<SessionStoreProblem> TimerLocalDataSourceImpl::removeSession() {
  const auto problem = platform::removeFile(_path);
  if (problem) return SessionStoreProblem{"cannot forget the session: " + problem->message};
  return std::nullopt;
}

}  // namespace kestrow
