#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/history/domain/entities/history_problem.h"

namespace kestrow {

// The history file, open through Qt's SQLite driver on a connection of its own, at the latest
// schema version.
//
// Opening never changes a file it does not understand: one that is not an SQLite database, is
// damaged (PRAGMA quick_check), holds tables of something else, or carries a user_version above
// history_schema::latestVersion() is left byte for byte as it was, and the problem says why. A
// file of an older version (an empty file is version 0) is brought forward in one transaction,
// in WAL journal mode. Should that fail (a lock, a full or read-only disk), the file stays as it
// was, the problem says why, its phases are still read as they are (history_schema::phaseColumns),
// and the step is tried again before the next write, which is refused while it fails. Waits for another program's lock at most `busyTimeoutMs` per statement,
// so that the window never stalls for long.
//
// The file and its folder are the user's alone (see private_files): a folder that is a symbolic
// link, another user's or writable by others, and a file that is a link, are refused before
// SQLite opens anything. A file made here is made 0600 (SQLite gives its log and index files the
// same mode), and an older one loses its group's and others' bits.
//
// Opened for reading only (Access::readOnly), nothing is written, made or brought forward: an
// absent or empty file is a history with nothing in it yet (holdsNothing), left as it is, and a
// file of an older version is read as it is.
//
// A file that could not be written when it was opened (read-only, or its disk full) is opened
// again before the next write, so that a history that becomes writable is written again without
// a new Kestrow.
//
// The write-ahead log is folded into the file away from the saves: after every
// `writesPerCheckpoint` writes, `checkpointDelay` later, on the event loop when there is one, and
// when the file closes. SQLite's own automatic checkpoint would do it inside the save that crosses
// its mark, and that save would then take several milliseconds.
//
// The connection belongs to the thread that made the object.
class HistoryDatabase {
 public:
  static constexpr int busyTimeoutMs = 200;
  static constexpr int writesPerCheckpoint = 64;
  static constexpr int checkpointDelayMs = 2000;

  enum class Access { readWrite, readOnly };

  explicit HistoryDatabase(QString path, Access access = Access::readWrite);
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  const QString& path() const { return _path; }

  // Whether the schema was found or made, so that reads can go ahead (writes may still fail, as
  // on a read-only file).
  bool ready() const { return _ready; }
  // What opening found wrong: why it is not ready, or why it cannot be written though it is.
  const std::optional<HistoryProblem>& openingProblem() const { return _openingProblem; }
  // Opened for reading only, the file is absent or empty: there is no history yet, and reads find
  // no phase.
  bool holdsNothing() const { return _holdsNothing; }
  // The schema version of the file as it is open, which reads select by (phaseColumns): the
  // latest, or an older one read as it is.
  int version() const { return _version; }
  // Tries opening again when the last attempt met a problem that may pass without a new Kestrow
  // (another program's lock, a read-only or full disk, a folder put right); returns whether it is
  // ready.
  bool retryOpening();

  QSqlDatabase& connection() { return _connection; }

  // The problem a failed statement's `error` stands for; `doing` says what was being done ("saving
  // a phase").
  HistoryProblem problemFrom(const QSqlError& error, const std::string& doing) const;

  // Runs `work` in one write transaction, taken at once (BEGIN IMMEDIATE) so that a lock held by
  // another program shows before anything is done: all of it is kept or none. `work` returns the
  // error of the statement that failed, or nullopt. Refused, with the problem that kept it there,
  // while the file is still of an older version.
  std::optional<HistoryProblem> write(const std::string& doing,
                                      const std::function<std::optional<QSqlError>()>& work);

 private:
  void open();
  void openFile();
  // Refuses a place that is not the user's alone; for writing, makes the folder and the file, both
  // private. The problem when it cannot be used.
  std::optional<HistoryProblem> preparePlace();
  void close();
  void checkpoint();
  std::optional<HistoryProblem> bringForward(int version);
  // write's transaction, on a file of any version.
  std::optional<HistoryProblem> transaction(const std::string& doing,
                                            const std::function<std::optional<QSqlError>()>& work);
  HistoryProblem problem(HistoryProblem::Kind kind, const std::string& what) const;

  QString _path;
  Access _access;
  QString _connectionName;
  QSqlDatabase _connection;
  // Closes the file when the application quits: Qt SQL's own registry of connections is gone
  // by the time a history kept to the end of the program would close it.
  std::unique_ptr<QObject> _closeAtQuit;
  int _writesSinceCheckpoint = 0;
  bool _ready = false;
  int _version = 0;
  bool _holdsNothing = false;
  // The connection may be read-only (SQLite opens a file it cannot write for reading): opened
  // again before the next write.
  bool _reopenBeforeWriting = false;
  std::optional<HistoryProblem> _openingProblem;
};

}  // namespace kestrow
