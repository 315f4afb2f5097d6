// Times bringing a ten-year history of the second version forward to this Kestrow's: 3,653 days of
// 14 focus phases and 13 breaks each (98,631 phases, as tools/bench/history.cpp seeds them), made
// with the second version's own statements and insert in one transaction, its log folded in.
// Copies of that file are opened through the history as Kestrow opens it (the integrity check,
// then the step), five times, and a copy already brought forward is opened as often, so that the
// step's own share shows apart from the check every opening does. Prints the medians and worst
// in milliseconds and the file's size before and after. Built with the tests as
// history_step_bench; run tools/bench/history_step.sh.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "features/history/data/datasources/history_database.h"
#include "features/history/data/datasources/history_schema.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/local_calendar.h"

namespace {

using namespace kestrow;

constexpr int years = 10;
constexpr int focusPerDay = 14;
constexpr int runs = 5;

struct Times {
  double median;
  double worst;
};

Times timeRuns(const std::function<void(int)>& prepare, const std::function<void(int)>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    prepare(run);
    QElapsedTimer timer;
    timer.start();
    work(run);
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

// A history of the second version at `path`, of ten years of phases.
bool makeVersionTwo(const QString& path, long long& phases) {
  bool made = false;
  {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
    db.setDatabaseName(path);
    if (!db.open()) return false;
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (const auto& step : history_schema::steps()) {
      if (step.version > 2) break;
      for (const char* statement : step.statements) {
        if (!query.exec(QString::fromUtf8(statement))) {
          std::fprintf(stderr, "%s\n", qUtf8Printable(query.lastError().text()));
          return false;
        }
      }
    }
    query.exec(QStringLiteral("PRAGMA user_version = 2"));
    query.prepare(QStringLiteral(
        "INSERT INTO phases (session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, start_day, "
        "end_utc_us, end_offset_s, seconds_run, outcome, long_break, seconds_added) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = QDate::currentDate();
    for (QDate day = today.addYears(-years); day < today; day = day.addDays(1)) {
      for (int index = 0; index < 2 * focusPerDay - 1; ++index, ++phases) {
        const bool focus = index % 2 == 0;
        const QDateTime start = QDateTime(day, QTime(8, 0), zone).addSecs(static_cast<qint64>(index) * 1500);
        const qint64 run = focus ? 1500 - (index % 6 == 4 ? 700 : 0) : 300;
        const QDateTime end = start.addSecs(run);
        const platform::DateTime at{start.toMSecsSinceEpoch() * 1000, false};
        query.addBindValue(QStringLiteral("%1-%2").arg(day.toJulianDay()).arg(index / 9));
        query.addBindValue(focus ? QStringLiteral("focus") : QStringLiteral("break"));
        query.addBindValue(focus ? 1500 : 300);
        query.addBindValue(qlonglong{at.microsecondsSinceEpoch});
        query.addBindValue(start.offsetFromUtc());
        query.addBindValue(qlonglong{local_calendar::julianDayAt(at, start.offsetFromUtc())});
        query.addBindValue(end.toMSecsSinceEpoch() * 1000);
        query.addBindValue(end.offsetFromUtc());
        query.addBindValue(run);
        query.addBindValue(index % 6 == 4 ? QStringLiteral("stopped") : QStringLiteral("completed"));
        if (!query.exec()) {
          std::fprintf(stderr, "%s\n", qUtf8Printable(query.lastError().text()));
          return false;
        }
      }
    }
    made = query.exec(QStringLiteral("COMMIT")) && query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("seed"));
  return made;
}

int versionOf(const QString& path) {
  int version = -1;
  {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery query(db);
      if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next()) version = query.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("version"));
  return version;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir scratch;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  QDir().mkpath(folder);
  const QString original = folder + "/history-version2.sqlite";
  const QString copy = folder + "/history.sqlite";
  QFile::remove(original);
  long long phases = 0;
  if (!makeVersionTwo(original, phases)) return 1;
  const qint64 before = QFileInfo(original).size();
  std::printf("version 2: %lld phases, %.2f MB (%lld bytes)\n", phases, static_cast<double>(before) / 1e6,
              static_cast<long long>(before));

  const auto fresh = [&](int) {
    for (const char* end : {"", "-wal", "-shm"}) QFile::remove(copy + QLatin1String(end));
    QFile::copy(original, copy);
  };
  bool failed = false;
  const Times stepping = timeRuns(fresh, [&](int) {
    HistoryRepositoryImpl history(copy);
    if (auto problem = history.status()) {
      std::fprintf(stderr, "%s\n", problem->message.c_str());
      failed = true;
    }
  });
  if (failed || versionOf(copy) != history_schema::latestVersion()) {
    std::fprintf(stderr, "the file was not brought forward\n");
    return 1;
  }
  // Closed, the last connection has folded the step's log into the file.
  const qint64 after = QFileInfo(copy).size();
  std::printf("open of version 2, step included  median %9.3f ms  worst %9.3f ms  (%d copies)\n", stepping.median,
              stepping.worst, runs);
  const Times reopening = timeRuns([](int) {}, [&](int) { HistoryRepositoryImpl history(copy); });
  std::printf("open of version %d, no step         median %9.3f ms  worst %9.3f ms\n",
              history_schema::latestVersion(), reopening.median, reopening.worst);
  std::printf("the step's own share               median %9.3f ms\n", stepping.median - reopening.median);
  std::printf("version %d: %.2f MB (%lld bytes), %+lld bytes\n", history_schema::latestVersion(),
              static_cast<double>(after) / 1e6, static_cast<long long>(after), static_cast<long long>(after - before));
  return 0;
}
