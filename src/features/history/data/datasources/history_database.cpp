#include "features/history/data/datasources/history_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "features/history/data/datasources/history_schema.h"
#include "features/history/data/datasources/private_files.h"

namespace kestrow {
namespace {

// SQLite's primary result codes that the driver passes on as the native error code.
constexpr int sqlitePerm = 3;
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteFull = 13;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteNotADatabase = 26;

QString uniqueConnectionName() {
  static std::atomic<unsigned long long> next{0};
  return QStringLiteral("kestrow-history-%1").arg(next.fetch_add(1));
}

// Runs one statement without parameters; the error when it fails.
std::optional<QSqlError> run(QSqlQuery& query, const QString& statement) {
  if (query.exec(statement)) return std::nullopt;
  return query.lastError();
}

}  // namespace

HistoryDatabase::HistoryDatabase(QString path, Access access)
    : _path(std::move(path)), _access(access), _connectionName(uniqueConnectionName()) {
  if (auto* application = QCoreApplication::instance()) {
    _closeAtQuit = std::make_unique<QObject>();
    QObject::connect(application, &QCoreApplication::aboutToQuit, _closeAtQuit.get(), [this] { close(); });
  }
  open();
}

HistoryDatabase::~HistoryDatabase() { close(); }

void HistoryDatabase::checkpoint() {
  _writesSinceCheckpoint = 0;
  if (!_connection.isOpen()) return;
  // PASSIVE: copies what no reader still needs and never waits for another program; what is left
  // goes at the next one.
  QSqlQuery query(_connection);
  query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

void HistoryDatabase::close() {
  if (!_connection.isValid()) return;
  _connection.close();
  // removeDatabase wants the last copy of the connection gone first.
  _connection = QSqlDatabase();
  QSqlDatabase::removeDatabase(_connectionName);
}

bool HistoryDatabase::retryOpening() {
  if (_ready) return true;
  // A damaged file or a newer Kestrow's stays so until someone acts; checking it again would read
  // every page for nothing.
  if (!_openingProblem || _openingProblem->kind == HistoryProblem::Kind::corrupt ||
      _openingProblem->kind == HistoryProblem::Kind::newerVersion) {
    return false;
  }
  close();
  open();
  return _ready;
}

HistoryProblem HistoryDatabase::problem(HistoryProblem::Kind kind, const std::string& what) const {
  return HistoryProblem{kind, what + " (" + _path.toStdString() + ")"};
}

HistoryProblem HistoryDatabase::problemFrom(const QSqlError& error, const std::string& doing) const {
  const int code = error.nativeErrorCode().toInt() & 0xff;
  // SQLite's own words ("file is not a database") say more than the driver's ("Unable to fetch row").
  const std::string detail =
      error.databaseText().isEmpty() ? error.text().toStdString() : error.databaseText().toStdString();
  const QFileInfo file(_path);
  const bool unwritable = (file.exists() && !file.isWritable()) || !QFileInfo(file.path()).isWritable();
  using Kind = HistoryProblem::Kind;
  if (code == sqliteBusy || code == sqliteLocked) {
    return problem(Kind::locked, "The history is in use by another program, so " + doing + " gave up");
  }
  if (code == sqliteFull) {
    return problem(Kind::full, "The disk that holds the history is full, so " + doing + " failed");
  }
  if (code == sqliteReadOnly || ((code == sqliteCantOpen || code == sqlitePerm) && unwritable) ||
      (unwritable && code != sqliteCorrupt && code != sqliteNotADatabase)) {
    return problem(Kind::readOnly, "The history file or its folder is read-only, so " + doing + " failed");
  }
  if (code == sqliteCorrupt || code == sqliteNotADatabase) {
    return problem(Kind::corrupt, "The history file is damaged and is left as it is: " + detail);
  }
  return problem(Kind::unavailable, "The history cannot be used, so " + doing + " failed: " + detail);
}

std::optional<HistoryProblem> HistoryDatabase::preparePlace() {
  const QString folder = QFileInfo(_path).path();
  const QByteArray file = QFile::encodeName(_path);
  if (auto problem = private_files::folderProblem(folder, "The history folder")) return problem;
  if (auto problem = private_files::fileProblem(_path, "The history file")) return problem;
  if (_access == Access::readOnly) {
    struct stat status {};
    if (::lstat(file.constData(), &status) != 0 && errno == ENOENT) _holdsNothing = true;
    return std::nullopt;
  }
  if (auto problem = private_files::makeFolders(folder, "The history folder")) return problem;
  // Made just now, the folder is checked as one found.
  if (auto problem = private_files::folderProblem(folder, "The history folder")) return problem;
  private_files::keepFolderPrivate(folder);
  const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (made >= 0) {
    ::close(made);
    return std::nullopt;
  }
  const int error = errno;
  if (error == EEXIST) {
    // An older file keeps the owner's bits only: SQLite gave it 0644 before.
    const int found = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (found >= 0 && ::fstat(found, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) != 0) {
      // Refused on a read-only file system or an immutable file, which then stays as it is.
      [[maybe_unused]] const int ignored = ::fchmod(found, status.st_mode & 07700);
    }
    if (found >= 0) ::close(found);
    return std::nullopt;
  }
  using Kind = HistoryProblem::Kind;
  if (error == EACCES || error == EROFS || error == EPERM) {
    return problem(Kind::readOnly, "The history folder is read-only, so the history cannot be made");
  }
  if (error == ENOSPC || error == EDQUOT) {
    return problem(Kind::full, "The disk that holds the history is full, so the history cannot be made");
  }
  return problem(Kind::unavailable, std::string("The history file cannot be made: ") + std::strerror(error));
}

void HistoryDatabase::open() {
  openFile();
  // A file that could not be opened is not held open either: a read-only mount it is on can then
  // go, and a retry starts afresh.
  if (!_ready) close();
}

void HistoryDatabase::openFile() {
  _ready = false;
  _version = 0;
  _holdsNothing = false;
  _reopenBeforeWriting = false;
  _openingProblem.reset();
  using Kind = HistoryProblem::Kind;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    _openingProblem = problem(Kind::unavailable, "The SQLite driver of Qt is not installed");
    return;
  }
  if (auto refused = preparePlace()) {
    _openingProblem = refused;
    // A folder or a disk made writable again, or a place put right, is tried again at the next write.
    _reopenBeforeWriting = true;
    return;
  }
  if (_holdsNothing) {
    _ready = true;
    return;
  }
  _connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
  _connection.setDatabaseName(_path);
  QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
  if (_access == Access::readOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
  _connection.setConnectOptions(options);
  if (!_connection.open()) {
    _openingProblem = problemFrom(_connection.lastError(), "opening it");
    return;
  }

  int version = 0;
  {
    QSqlQuery query(_connection);
    if (auto error = run(query, QStringLiteral("PRAGMA user_version"))) {
      _openingProblem = problemFrom(*error, "opening it");
      return;
    }
    version = query.next() ? query.value(0).toInt() : 0;
  }
  if (version > history_schema::latestVersion() || version < 0) {
    _openingProblem = problem(Kind::newerVersion, "The history was written by a newer Kestrow (version " +
                                                      std::to_string(version) + "; this one knows up to " +
                                                      std::to_string(history_schema::latestVersion()) +
                                                      ") and is left as it is");
    return;
  }
  {
    // A damaged file is read no further and never written; the check reads every page once.
    QSqlQuery query(_connection);
    if (auto error = run(query, QStringLiteral("PRAGMA quick_check(1)"))) {
      _openingProblem = problemFrom(*error, "opening it");
      return;
    }
    const QString verdict = query.next() ? query.value(0).toString() : QString();
    if (verdict != QLatin1String("ok")) {
      _openingProblem = problem(Kind::corrupt, "The history file is damaged and is left as it is: " +
                                                   verdict.left(200).toStdString());
      return;
    }
  }
  if (version == 0) {
    // Version 0 is a file with nothing in it yet; one with tables is some other program's.
    QSqlQuery query(_connection);
    if (auto error = run(query, QStringLiteral("SELECT count(*) FROM sqlite_schema"))) {
      _openingProblem = problemFrom(*error, "opening it");
      return;
    }
    if (query.next() && query.value(0).toInt() != 0) {
      _openingProblem = problem(Kind::corrupt, "The file is not a Kestrow history and is left as it is");
      return;
    }
    if (_access == Access::readOnly) {
      _holdsNothing = true;
      _ready = true;
      return;
    }
  }
  _version = version;
  if (version < history_schema::latestVersion() && version >= history_schema::oldestReadable &&
      _access == Access::readOnly) {
    // Read as it is: the next Kestrow to open it for writing brings it forward.
    _ready = true;
    return;
  }
  if (version < history_schema::latestVersion()) {
    if (auto failed = bringForward(version)) {
      // The step left the file as it was. Its phases still show meanwhile, and the step is tried
      // again before the next write, which waits for it: a lock let go, a disk emptied or made
      // writable lets it through without a new Kestrow.
      _openingProblem = failed;
      if (version >= history_schema::oldestReadable && failed->kind != Kind::corrupt) {
        _reopenBeforeWriting = true;
        _ready = true;
      }
      return;
    }
    _version = history_schema::latestVersion();
  }
  {
    // In WAL mode NORMAL never damages the file; a power cut may lose the last phases saved, and
    // in return a save needs no flush to the disk.
    QSqlQuery query(_connection);
    query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Checkpoints are this object's (see the class comment), never a save's.
    query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
  }
  _ready = true;
  const QFileInfo file(_path);
  if (_access == Access::readWrite && (!file.isWritable() || !QFileInfo(file.path()).isWritable())) {
    _openingProblem =
        problem(Kind::readOnly, "The history file or its folder is read-only, so no phase is saved");
    _reopenBeforeWriting = true;
  }
}

std::optional<HistoryProblem> HistoryDatabase::bringForward(int version) {
  {
    // Outside any transaction, as SQLite asks. Fails harmlessly on a file that cannot be written,
    // and the steps below then say why.
    QSqlQuery query(_connection);
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
  }
  return transaction("bringing the history file up to date", [&]() -> std::optional<QSqlError> {
    QSqlQuery query(_connection);
    for (const auto& step : history_schema::steps()) {
      if (step.version <= version) continue;
      for (const char* statement : step.statements) {
        if (auto error = run(query, QString::fromUtf8(statement))) return error;
      }
      // PRAGMA takes no bound parameters; the number is the step's own constant.
      if (auto error = run(query, QStringLiteral("PRAGMA user_version = %1").arg(step.version))) return error;
    }
    return std::nullopt;
  });
}

std::optional<HistoryProblem> HistoryDatabase::write(const std::string& doing,
                                                     const std::function<std::optional<QSqlError>()>& work) {
  if (_access == Access::readOnly) {
    return problem(HistoryProblem::Kind::readOnly, "The history is open for reading only, so " + doing + " failed");
  }
  if (_reopenBeforeWriting) {
    // SQLite opened a file it could not write for reading only, and keeps it so: a history made
    // writable since is written only through a new connection.
    close();
    open();
    if (!_ready) return _openingProblem;
  }
  if (_version < history_schema::latestVersion()) {
    // Still of an older version (its step forward failed again): nothing is written into it.
    if (_openingProblem) return _openingProblem;
    return problem(HistoryProblem::Kind::unavailable,
                   "The history could not be brought up to date, so " + doing + " failed");
  }
  return transaction(doing, work);
}

std::optional<HistoryProblem> HistoryDatabase::transaction(const std::string& doing,
                                                           const std::function<std::optional<QSqlError>()>& work) {
  QSqlQuery control(_connection);
  if (auto error = run(control, QStringLiteral("BEGIN IMMEDIATE"))) return problemFrom(*error, doing);
  std::optional<QSqlError> error = work();
  if (!error) error = run(control, QStringLiteral("COMMIT"));
  if (!error) {
    if (++_writesSinceCheckpoint == writesPerCheckpoint) {
      if (_closeAtQuit) {
        QTimer::singleShot(checkpointDelayMs, _closeAtQuit.get(), [this] { checkpoint(); });
      } else {
        checkpoint();
      }
    }
    return std::nullopt;
  }
  control.exec(QStringLiteral("ROLLBACK"));
  auto failed = problemFrom(*error, doing);
  if (failed.kind == HistoryProblem::Kind::readOnly) _reopenBeforeWriting = true;
  return failed;
}

}  // namespace kestrow
