/*
 * Stores phase records as rows of an SQLite table, reads them back by day, counts the streak of
 * focus days, and edits or deletes what is kept. An operation that needs the file first passes
 * readable(), which may open the database again, and then either hands a callback to
 * _database.write or runs its own SELECT. Outcomes go through noteWrite or noteRead, which keep
 * the last problem for status(). A request refused for its content, with kind invalidRecord, is
 * returned without becoming the status, since it says nothing about the state of the file.
 */
#include "features/history/data/repositories/history_repository_impl.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <set>

#include "features/history/data/datasources/history_schema.h"
#include "features/history/domain/usecases/local_calendar.h"

namespace kestrow {
namespace {

// These words are what phase_type holds; phaseFrom and the SQL of the streak and of trimFocus
// compare with the same literals, so they change together.
const char* typeName(SessionPhaseType type) { return type == SessionPhaseType::focus ? "focus" : "break"; }

// Offsets beyond 18 hours can only come from a file edited by hand; they are read as 0 so that
// every day computed from them stays defined.
std::int32_t offsetFrom(const QVariant& value) {
  // The range is checked on 64 bits, before narrowing: 4294970896 cut to 32 bits first would wrap
  // to 3600 and pass for a real offset, while here it is read as 0.
  const qlonglong offset = value.toLongLong();
  return offset < -maxUtcOffsetSeconds || offset > maxUtcOffsetSeconds ? 0
                                                                       : static_cast<std::int32_t>(offset);
}

// An instant outside the range platform::DateTime allows is read as 0, the epoch, rather than
// moved to the nearest limit.
std::int64_t instantFrom(const QVariant& value) {
  const qlonglong micro = value.toLongLong();
  return micro < -platform::DateTime::maxMicroseconds || micro > platform::DateTime::maxMicroseconds ? 0
                                                                                                     : micro;
}

// The row the query stands on (history_schema::phaseColumns), or nullopt when its type or outcome
// is none this Kestrow knows, or a focus phase is a long break (the CHECK constraints keep them
// out, so only a damaged file holds one).
std::optional<PhaseRecord> phaseFrom(const QSqlQuery& query) {
  // Columns are taken by position, 0 to 13, so phaseColumns has to list them in this order for
  // whatever file version it is asked about.
  const QString type = query.value(1).toString();
  const auto outcome = phaseOutcomeFromString(query.value(8).toString().toStdString());
  if ((type != QLatin1String("focus") && type != QLatin1String("break")) || !outcome) return std::nullopt;
  const bool longBreak = query.value(9).toLongLong() != 0;
  if (longBreak && type != QLatin1String("break")) return std::nullopt;
  // Negative durations are raised to 0. The trim is held between 0 and the seconds run: 2000
  // trimmed from a run of 1500 is read as 1500. The inner max keeps the upper bound from falling
  // below 0, which std::clamp does not allow.
  return PhaseRecord{
      .sessionId = query.value(0).toString().toStdString(),
      .type = type == QLatin1String("focus") ? SessionPhaseType::focus : SessionPhaseType::breakTime,
      .plannedSeconds = std::max<qlonglong>(query.value(2).toLongLong(), 0),
      .start = platform::DateTime{instantFrom(query.value(3)), false},
      .startOffsetSeconds = offsetFrom(query.value(4)),
      .end = platform::DateTime{instantFrom(query.value(5)), false},
      .endOffsetSeconds = offsetFrom(query.value(6)),
      .secondsRun = std::max<qlonglong>(query.value(7).toLongLong(), 0),
      .outcome = *outcome,
      .longBreak = longBreak,
      .secondsAdded = std::max<qlonglong>(query.value(10).toLongLong(), 0),
      .secondsAway = std::max<qlonglong>(query.value(11).toLongLong(), 0),
      .leftOut = query.value(12).toLongLong() != 0,
      // Within what the phase ran, as the file's CHECK keeps it; a break counts nothing anyway.
      .secondsTrimmed = type == QLatin1String("focus")
                            ? std::clamp<qlonglong>(query.value(13).toLongLong(), 0,
                                                    std::max<qlonglong>(query.value(7).toLongLong(), 0))
                            : 0,
  };
}

}  // namespace

// _status is filled from _database, so _database must stay declared before it in the class:
// members are initialised in order of declaration.
HistoryRepositoryImpl::HistoryRepositoryImpl(QString path, HistoryDatabase::Access access)
    : _database(std::move(path), access), _status(_database.openingProblem()) {}

std::optional<HistoryProblem> HistoryRepositoryImpl::status() const noexcept { return _status; }

// Hands the problem back so that a caller can note and return it in one statement.
std::optional<HistoryProblem> HistoryRepositoryImpl::noteWrite(std::optional<HistoryProblem> problem) {
  _status = problem;
  return problem;
}

template <typename T>
HistoryResult<T> HistoryRepositoryImpl::noteRead(HistoryResult<T> result) {
  if (!result.ok()) {
    _status = result.problem();
  } else if (_status && _status->kind != HistoryProblem::Kind::readOnly &&
             _database.version() >= history_schema::latestVersion()) {
    _status.reset();
  }
  return result;
}

// The retry runs only when the database is not ready, and the problem is asked for after it.
// Callers take nullopt as leave to query, so a failed retry must leave an opening problem to
// return.
std::optional<HistoryProblem> HistoryRepositoryImpl::readable() {
  if (_database.ready() || _database.retryOpening()) return std::nullopt;
  return _database.openingProblem();
}

std::optional<HistoryProblem> HistoryRepositoryImpl::record(const PhaseRecord& phase) noexcept {
  // Refused before the file is touched. WaitingHistory relies on the invalidRecord kind: it drops
  // such a phase instead of letting it wait, whereas other kinds make it queue.
  if (auto why = whyInvalid(phase)) {
    return HistoryProblem{HistoryProblem::Kind::invalidRecord, "The phase was not saved: " + *why};
  }
  if (auto problem = readable()) return noteWrite(problem);
  return noteWrite(_database.write("saving a phase", [&]() -> std::optional<QSqlError> {
    QSqlQuery query(_database.connection());
    // OR IGNORE skips a row that breaks a uniqueness, NOT NULL or CHECK constraint and still
    // reports success. A phase already kept can thus be written again without an error, but
    // whyInvalid has to refuse beforehand whatever those constraints would, or the phase would be
    // dropped unannounced.
    query.prepare(
        QStringLiteral("INSERT OR IGNORE INTO phases (session_id, phase_type, planned_seconds, start_utc_us, "
                       "start_offset_s, start_day, "
                       "end_utc_us, end_offset_s, seconds_run, outcome, long_break, seconds_added, "
                       "seconds_away, left_out, seconds_trimmed) "
                       "VALUES (:session, :type, :planned, :start, :startOffset, :startDay, :end, "
                       ":endOffset, :run, :outcome, :longBreak, :added, :away, :leftOut, :trimmed)"));
    query.bindValue(QStringLiteral(":session"), QString::fromStdString(phase.sessionId));
    query.bindValue(QStringLiteral(":type"), QString::fromLatin1(typeName(phase.type)));
    query.bindValue(QStringLiteral(":planned"), qlonglong{phase.plannedSeconds});
    query.bindValue(QStringLiteral(":start"), qlonglong{phase.start.microsecondsSinceEpoch});
    query.bindValue(QStringLiteral(":startOffset"), phase.startOffsetSeconds);
    // The local calendar day is worked out once, here, and the reads filter on it. A start at
    // 23:30 UTC with an offset of 3600 is 00:30 local time, so it is kept under the following day.
    query.bindValue(QStringLiteral(":startDay"),
                    qlonglong{local_calendar::julianDayAt(phase.start, phase.startOffsetSeconds)});
    query.bindValue(QStringLiteral(":end"), qlonglong{phase.end.microsecondsSinceEpoch});
    query.bindValue(QStringLiteral(":endOffset"), phase.endOffsetSeconds);
    query.bindValue(QStringLiteral(":run"), qlonglong{phase.secondsRun});
    // The text must be one that phaseOutcomeFromString reads back, and the streak query names
    // 'completed' and 'restored' literally.
    query.bindValue(QStringLiteral(":outcome"), QString::fromStdString(toString(phase.outcome)));
    query.bindValue(QStringLiteral(":longBreak"), phase.longBreak ? 1 : 0);
    query.bindValue(QStringLiteral(":added"), qlonglong{phase.secondsAdded});
    query.bindValue(QStringLiteral(":away"), qlonglong{phase.secondsAway});
    query.bindValue(QStringLiteral(":leftOut"), phase.leftOut ? 1 : 0);
    query.bindValue(QStringLiteral(":trimmed"), qlonglong{phase.secondsTrimmed});
    if (!query.exec()) return query.lastError();
    return std::nullopt;
  }));
}

HistoryResult<std::vector<PhaseRecord>> HistoryRepositoryImpl::select(std::int64_t firstDay,
                                                                      std::int64_t lastDay) {
  using Result = HistoryResult<std::vector<PhaseRecord>>;
  if (auto problem = readable()) return noteRead(Result(*problem));
  // Answered before any SQL, since an absent or empty file has no phases table to select from.
  if (_database.holdsNothing()) return noteRead(Result(std::vector<PhaseRecord>{}));
  QSqlQuery query(_database.connection());
  query.setForwardOnly(true);
  // Both ends of BETWEEN are included, and a first day after the last matches nothing. The id
  // settles the order of phases with the same start, so repeated reads list them alike.
  query.prepare(QStringLiteral("SELECT %1 FROM phases WHERE start_day BETWEEN :first AND :last "
                               "ORDER BY start_utc_us, id")
                    .arg(QLatin1String(history_schema::phaseColumns(_database.version()))));
  query.bindValue(QStringLiteral(":first"), qlonglong{firstDay});
  query.bindValue(QStringLiteral(":last"), qlonglong{lastDay});
  if (!query.exec()) return noteRead(Result(_database.problemFrom(query.lastError(), "reading the history")));
  std::vector<PhaseRecord> phases;
  while (query.next()) {
    auto phase = phaseFrom(query);
    // One row that makes no sense fails the whole read, so that a caller does not add up totals
    // with a phase missing and no sign of it.
    if (!phase) {
      return noteRead(Result(HistoryProblem{
          HistoryProblem::Kind::corrupt,
          "The history file holds a phase of an unknown kind (" + _database.path().toStdString() + ")"}));
    }
    phases.push_back(std::move(*phase));
  }
  // next() returns false at the end of the rows and on an error alike; without this check a list
  // cut short would pass for the whole.
  if (query.lastError().isValid()) {
    return noteRead(Result(_database.problemFrom(query.lastError(), "reading the history")));
  }
  return noteRead(Result(std::move(phases)));
}

HistoryResult<std::vector<PhaseRecord>> HistoryRepositoryImpl::phasesOnDays(QDate first,
                                                                            QDate last) noexcept {
  // An invalid date gives an empty list and leaves both the file and the status alone.
  if (!first.isValid() || !last.isValid()) return std::vector<PhaseRecord>{};
  return select(first.toJulianDay(), last.toJulianDay());
}

HistoryResult<std::vector<PhaseRecord>> HistoryRepositoryImpl::phasesSince(
    std::optional<QDate> first) noexcept {
  constexpr auto limit = std::numeric_limits<std::int64_t>::max();
  // No first day, or an invalid one, means the whole history: the bounds then span practically all
  // 64-bit day numbers.
  return select(first && first->isValid() ? first->toJulianDay() : -limit, limit);
}

HistoryResult<std::int64_t> HistoryRepositoryImpl::completedFocusDaysEndingOn(QDate last,
                                                                            std::int64_t dayStartSeconds) noexcept {
  using Result = HistoryResult<std::int64_t>;
  if (!last.isValid()) return std::int64_t{0};
  if (auto problem = readable()) return noteRead(Result(*problem));
  if (_database.holdsNothing()) return noteRead(Result(std::int64_t{0}));
  // The phases come by their calendar day, newest first, from the index. A day that starts later
  // than midnight moves a phase back one day at most, so a phase of calendar day D counts for D or
  // D - 1, and once the calendar days fall below the day the streak waits for, no later phase can
  // fill it: the walk stops there, so it costs the length of the streak, not of the history.
  QSqlQuery query(_database.connection());
  query.setForwardOnly(true);
  // A phase left out, or trimmed to nothing, makes no day of the streak (countsTowardStreak); a
  // file read as it is, of an older version, has neither.
  query.prepare(QStringLiteral(
                    "SELECT start_day, start_utc_us, start_offset_s FROM phases WHERE phase_type = 'focus' "
                    "AND outcome IN ('completed', 'restored') AND start_day <= :last %1ORDER BY start_day DESC")
                    .arg(_database.version() >= 3
                             ? QLatin1String("AND left_out = 0 AND (seconds_trimmed = 0 OR seconds_trimmed < seconds_run) ")
                             : QLatin1String()));
  // With days starting at 04:00 (14400 seconds), a phase begun at 02:00 on calendar day 101 counts
  // for day 100, so a streak ending on 100 needs the rows of 101 too.
  const std::int64_t lastDay = last.toJulianDay();
  // Julian days of valid dates stay far from the limits, so the day after cannot overflow.
  query.bindValue(QStringLiteral(":last"), qlonglong{dayStartSeconds > 0 ? lastDay + 1 : lastDay});
  if (!query.exec()) return noteRead(Result(_database.problemFrom(query.lastError(), "reading the history")));
  // Example with days starting at midnight, last day 100 and rows 100, 100, 99, 97: the two 100s
  // fill one entry; 99 makes the walk count 100 and wait for 99; 97 makes it count 99 and wait for
  // 98, which 97 cannot fill, so the loop ends with 2. With no phase on the last day itself the
  // result is 0.
  std::int64_t expected = lastDay;
  std::int64_t days = 0;
  std::set<std::int64_t> found;
  // Counts the days gathered so far for as long as they join up. Nothing in found lies above
  // expected, so the largest entry either is the awaited day or shows that it is still missing.
  const auto walk = [&] {
    while (!found.empty() && *found.rbegin() == expected) {
      found.erase(expected);
      ++days;
      --expected;
    }
  };
  while (query.next()) {
    const std::int64_t calendarDay = query.value(0).toLongLong();
    // The awaited day is settled only once the rows drop below it, because until then another row
    // may still fill it.
    if (calendarDay < expected) {
      walk();
      if (calendarDay < expected) break;
    }
    // Read as the phases are (a value no record can hold as 0), so the day stays defined.
    const std::int64_t day =
        dayStartSeconds > 0 ? local_calendar::julianDayAt(platform::DateTime{instantFrom(query.value(1)), false},
                                                          offsetFrom(query.value(2)), dayStartSeconds)
                            : calendarDay;
    // Days above the awaited one are dropped: they lie after the last day asked for or are already
    // counted, and as the largest entry they would stop the walk.
    if (day <= expected) found.insert(day);
  }
  // When the rows run out before a gap, the days gathered last are still uncounted; a history with
  // a single phase on the last day gets its 1 here.
  walk();
  if (query.lastError().isValid()) {
    return noteRead(Result(_database.problemFrom(query.lastError(), "reading the history")));
  }
  return noteRead(Result(days));
}

std::optional<HistoryProblem> HistoryRepositoryImpl::setLeftOut(const PhaseSelection& phases, bool leftOut) noexcept {
  if (auto problem = readable()) return noteWrite(problem);
  bool found = false;
  auto problem = _database.write(leftOut ? "leaving phases out of the totals" : "counting phases again",
                                 [&]() -> std::optional<QSqlError> {
                                   QSqlQuery query(_database.connection());
                                   // With a start only the phase that began at that instant
                                   // changes; without one, every phase of the session does.
                                   query.prepare(QStringLiteral("UPDATE phases SET left_out = :leftOut "
                                                                "WHERE session_id = :session%1")
                                                     .arg(phases.start ? QLatin1String(" AND start_utc_us = :start")
                                                                       : QLatin1String()));
                                   query.bindValue(QStringLiteral(":leftOut"), leftOut ? 1 : 0);
                                   query.bindValue(QStringLiteral(":session"), QString::fromStdString(phases.sessionId));
                                   if (phases.start) {
                                     query.bindValue(QStringLiteral(":start"),
                                                     qlonglong{phases.start->microsecondsSinceEpoch});
                                   }
                                   if (!query.exec()) return query.lastError();
                                   // SQLite counts the rows the WHERE matched, even if their value
                                   // stays the same, so asking twice for the same state is still a
                                   // success.
                                   found = query.numRowsAffected() > 0;
                                   return std::nullopt;
                                 });
  if (problem) return noteWrite(problem);
  // The file took the statement, so the status is cleared even when no row matched; the missing
  // phase is told to the caller alone.
  noteWrite(std::nullopt);
  if (!found) return HistoryProblem{HistoryProblem::Kind::invalidRecord, "No such phase is kept in the history."};
  return std::nullopt;
}

// Takes the seconds that shall count and stores the seconds taken off: for a run of 1500, keeping
// 1200 stores 300, keeping 1500 stores 0 and so undoes a trim, and keeping 0 trims it all. The sum
// starts from seconds_run each time, so repeated trims do not add up.
std::optional<HistoryProblem> HistoryRepositoryImpl::trimFocus(const std::string& sessionId,
                                                              platform::DateTime start,
                                                              std::int64_t secondsThatCount) noexcept {
  if (secondsThatCount < 0) {
    return HistoryProblem{HistoryProblem::Kind::invalidRecord, "A phase cannot count less than no focus."};
  }
  if (auto problem = readable()) return noteWrite(problem);
  bool found = false;
  auto problem = _database.write("trimming a focus phase", [&]() -> std::optional<QSqlError> {
    QSqlQuery query(_database.connection());
    // Only within what the phase ran: seconds_run is then at least the seconds that count, and
    // the difference is at most seconds_run, so it stays within 64 bits.
    query.prepare(QStringLiteral(
        "UPDATE phases SET seconds_trimmed = seconds_run - :kept WHERE session_id = :session "
        "AND start_utc_us = :start AND phase_type = 'focus' AND :bound <= seconds_run"));
    // Both placeholders must carry the same number: :bound is what keeps the subtraction with
    // :kept from going below 0.
    query.bindValue(QStringLiteral(":kept"), qlonglong{secondsThatCount});
    query.bindValue(QStringLiteral(":bound"), qlonglong{secondsThatCount});
    query.bindValue(QStringLiteral(":session"), QString::fromStdString(sessionId));
    query.bindValue(QStringLiteral(":start"), qlonglong{start.microsecondsSinceEpoch});
    if (!query.exec()) return query.lastError();
    found = query.numRowsAffected() > 0;
    return std::nullopt;
  });
  if (problem) return noteWrite(problem);
  noteWrite(std::nullopt);
  // An unknown session or start, a break, and a run shorter than asked (1800 of 1500) all match no
  // row and are not told apart.
  if (!found) {
    return HistoryProblem{HistoryProblem::Kind::invalidRecord,
                          "No focus phase of that start ran " + std::to_string(secondsThatCount) + " s or more."};
  }
  return std::nullopt;
}

// Deletes the rows and keeps the table. WaitingHistory empties its own queue only after this has
// returned no problem.
std::optional<HistoryProblem> HistoryRepositoryImpl::clear() noexcept {
  if (auto problem = readable()) return noteWrite(problem);
  return noteWrite(_database.write("clearing the history", [&]() -> std::optional<QSqlError> {
    QSqlQuery query(_database.connection());
    if (!query.exec(QStringLiteral("DELETE FROM phases"))) return query.lastError();
    return std::nullopt;
  }));
}

}  // namespace kestrow
