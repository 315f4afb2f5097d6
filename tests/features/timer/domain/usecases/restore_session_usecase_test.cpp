/*
 * Feeds stored timer sessions and a chosen present instant to RestoreSessionUseCase::call and
 * compares what comes back with tables of expected results. The stored() helper builds a
 * four-phase session, and at() turns microsecond counts into the instants used for both input and
 * expectation. The first test covers sessions running their plain plan, completed ones and values
 * that cannot be placed. The second passes stored() through a small lambda that adds extensions
 * and waits. The present is an argument of the call, so no case has to wait for time to pass.
 */
#include "features/timer/domain/usecases/restore_session_usecase.h"

#include <gtest/gtest.h>

#include "core/utils/int64_math.h"

#include <optional>
#include <vector>

namespace kestrow {
namespace {

using Outcome = RestoredSession::Outcome;
using Status = StoredSession::Status;

// Instants are counted in microseconds, while a session's remainingSeconds and the tables'
// remaining and length are plain seconds. Those are written as 15 * 60, not 15 * minute.
constexpr std::int64_t second = 1'000'000;
constexpr std::int64_t minute = 60 * second;
// 10:00 on some day; every instant below is counted from it.
constexpr std::int64_t ten = 1'797'328'800 * second;

platform::DateTime at(std::int64_t microseconds) { return platform::DateTime{microseconds, false}; }

// Focus 25, break 5, focus 25, break 5: ends at 10:25, 10:30, 10:55 and 11:00 when begun at 10:00.
StoredSession stored(Status status, std::int64_t index, std::optional<std::int64_t> end,
                     std::int64_t startedAt = ten, std::int64_t remaining = 0) {
  // The extension and waiting fields keep their defaults here; the second test sets them on the
  // returned session.
  StoredSession session;
  session.sessionId = "s";
  session.status = status;
  // Four phases make 0 to 3 the valid indexes, so 4 in the first table is the nearest one outside
  // the plan.
  session.phases = {{SessionPhaseType::focus, 25},
                    {SessionPhaseType::breakTime, 5},
                    {SessionPhaseType::focus, 25},
                    {SessionPhaseType::breakTime, 5}};
  session.phaseIndex = index;
  // The default start fits phase 0 only. A running row at a later phase has to give its own,
  // because a passed phase is reported from this instant: phase 2 begun at 10:30 is expected back
  // as 10:30 to 10:55.
  session.phaseStartedAt = at(startedAt);
  // Without an end the field stays as constructed, which the paused rows rely on and the "running
  // without an end" row tests.
  if (end) session.endTime = at(*end);
  // Stays 0 for running rows, whose time left is expected to come from the end instead: 10:25 seen
  // at 10:10 gives 900 seconds.
  session.remainingSeconds = remaining;
  return session;
}

// Every rule of taking a session up again, and the clock set back while Kestrow was closed.
TEST(RestoreSessionUseCase, PlacesTheStoredSessionOnTheWallClock) {
  struct Case {
    const char* name;
    StoredSession session;
    std::int64_t now;
    Outcome outcome;
    // -1 whenever the outcome is neither running nor paused.
    std::int64_t index;
    // Rounded down to whole seconds: half a second before the end gives 0 with the outcome still
    // running, since a phase is over only once now reaches its end.
    std::int64_t remaining;
    std::optional<std::int64_t> end;
    // Expected even with Outcome::nothing when the session ran out too long ago: seen at 12:01, a
    // plan that ended at 11:00 shows nothing but still reports 11:00.
    std::optional<std::int64_t> completedAt;
    // In plan order, each phase starting where the one before it ended, never at now. Empty for a
    // session stored as completed.
    std::vector<PassedPhase> passed;
  };
  const std::int64_t focusEnd = ten + 25 * minute;
  // Two rows need working out. With the clock at 9:00, the stored end of 10:25 would leave 85
  // minutes; the time left is held to 25, so the end moves to 9:25, which is ten - 35 * minute. In
  // the last row the focus is over, and a five-minute break chained from one minute before the
  // largest instant would pass it, so nothing is restored and no phase is reported as passed.
  const Case cases[] = {
      {"running, its phase not over: the same end", stored(Status::running, 0, focusEnd), ten + 10 * minute,
       Outcome::running, 0, 15 * 60, focusEnd, {}, {}},
      {"running, a part-second left rounds down", stored(Status::running, 0, focusEnd),
       focusEnd - second / 2, Outcome::running, 0, 0, focusEnd, {}, {}},
      {"running, one phase over: the break, its end chained from the stored end",
       stored(Status::running, 0, focusEnd), ten + 27 * minute, Outcome::running, 1, 3 * 60,
       ten + 30 * minute, {}, {{0, at(ten), at(focusEnd)}}},
      {"running, the phase ends exactly now: the next one", stored(Status::running, 0, focusEnd), focusEnd,
       Outcome::running, 1, 5 * 60, ten + 30 * minute, {}, {{0, at(ten), at(focusEnd)}}},
      {"running, two phases over", stored(Status::running, 0, focusEnd), ten + 40 * minute, Outcome::running,
       2, 15 * 60, ten + 55 * minute, {},
       {{0, at(ten), at(focusEnd)}, {1, at(focusEnd), at(ten + 30 * minute)}}},
      {"running, from a later phase", stored(Status::running, 2, ten + 55 * minute, ten + 30 * minute),
       ten + 57 * minute, Outcome::running, 3, 3 * 60, ten + 60 * minute, {},
       {{2, at(ten + 30 * minute), at(ten + 55 * minute)}}},
      {"the whole session over within the hour: completed at its planned end",
       stored(Status::running, 3, ten + 60 * minute, ten + 55 * minute), ten + 90 * minute,
       Outcome::completed, -1, 0, {}, ten + 60 * minute,
       {{3, at(ten + 55 * minute), at(ten + 60 * minute)}}},
      {"over for more than an hour: nothing shown, the phases still passed",
       stored(Status::running, 2, ten + 55 * minute, ten + 30 * minute), ten + 121 * minute,
       Outcome::nothing, -1, 0, {}, ten + 60 * minute,
       {{2, at(ten + 30 * minute), at(ten + 55 * minute)}, {3, at(ten + 55 * minute), at(ten + 60 * minute)}}},
      {"over for days", stored(Status::running, 0, focusEnd), ten + 72 * 60 * minute, Outcome::nothing, -1, 0,
       {}, ten + 60 * minute,
       {{0, at(ten), at(focusEnd)},
        {1, at(focusEnd), at(ten + 30 * minute)},
        {2, at(ten + 30 * minute), at(ten + 55 * minute)},
        {3, at(ten + 55 * minute), at(ten + 60 * minute)}}},
      {"stored completed, within the hour", stored(Status::completed, 3, ten + 60 * minute),
       ten + 70 * minute, Outcome::completed, -1, 0, {}, ten + 60 * minute, {}},
      {"stored completed, long ago", stored(Status::completed, 3, ten + 60 * minute), ten + 200 * minute,
       Outcome::nothing, -1, 0, {}, ten + 60 * minute, {}},
      {"paused: the same seconds left, whatever the time",
       stored(Status::paused, 2, std::nullopt, ten + 30 * minute, 754), ten + 900 * minute, Outcome::paused,
       2, 754, {}, {}, {}},
      {"paused with more left than the phase: the phase's length",
       stored(Status::paused, 1, std::nullopt, ten, 999'999), ten, Outcome::paused, 1, 5 * 60, {}, {}, {}},
      // The clock set back while closed.
      {"clock set back within the phase: the stored end", stored(Status::running, 0, focusEnd),
       ten - 0 * minute + 5 * minute, Outcome::running, 0, 20 * 60, focusEnd, {}, {}},
      {"clock set back an hour: no more than the phase's length left", stored(Status::running, 0, focusEnd),
       ten - 60 * minute, Outcome::running, 0, 25 * 60, ten - 35 * minute, {}, {}},
      {"clock set back before a completion: still completed", stored(Status::completed, 3, ten + 60 * minute),
       ten - 600 * minute, Outcome::completed, -1, 0, {}, ten + 60 * minute, {}},
      // Stored values that cannot be placed.
      {"an index outside the plan", stored(Status::running, 4, focusEnd), ten, Outcome::nothing, -1, 0, {},
       {}, {}},
      {"a negative index", stored(Status::paused, -1, std::nullopt), ten, Outcome::nothing, -1, 0, {}, {}, {}},
      {"running without an end", stored(Status::running, 0, std::nullopt), ten, Outcome::nothing, -1, 0, {},
       {}, {}},
      {"ends chained past the calendar's end",
       stored(Status::running, 0, platform::DateTime::maxMicroseconds - minute), platform::DateTime::maxMicroseconds,
       Outcome::nothing, -1, 0, {}, {}, {}},
  };
  const RestoreSessionUseCase restore;
  for (const auto& c : cases) {
    // Names the row in a failure message, as all rows share the same checks; these are EXPECTs, so
    // later rows still run after one fails.
    SCOPED_TRACE(c.name);
    const auto restored = restore.call(c.session, at(c.now));
    EXPECT_EQ(restored.outcome, c.outcome);
    EXPECT_EQ(restored.phaseIndex, c.index);
    EXPECT_EQ(restored.remainingSeconds, c.remaining);
    EXPECT_EQ(restored.endTime, c.end ? std::optional(at(*c.end)) : std::nullopt);
    EXPECT_EQ(restored.completedAt, c.completedAt ? std::optional(at(*c.completedAt)) : std::nullopt);
    EXPECT_EQ(restored.passed, c.passed);
    // Other outcomes expect index -1, which would read outside the plan below. The expected index
    // is used for the lookup, so a wrong result cannot lead there either.
    if (c.outcome == Outcome::running || c.outcome == Outcome::paused) {
      EXPECT_EQ(restored.phaseSeconds, c.session.phases[c.index].durationMinutes * 60);
      // Equality is allowed: a phase entered at this very instant has all its 300 seconds left.
      EXPECT_LE(restored.remainingSeconds, restored.phaseSeconds);
    }
  }
}

// What the person added to the current phase counts in its length, and only in its; a session
// that waits at every phase's end stops at the first wait it would have come to.
TEST(RestoreSessionUseCase, PlacesExtensionsAndWaitsOnTheWallClock) {
  // Works on its own copy of the session. The added time is in seconds and does not move the
  // stored end, so a running row with 600 must also pass extendedEnd.
  const auto with = [](StoredSession session, std::int64_t added, bool myself, bool waiting = false) {
    session.secondsAdded = added;
    session.startPhasesMyself = myself;
    session.waiting = waiting;
    return session;
  };
  const std::int64_t focusEnd = ten + 25 * minute;
  const std::int64_t extendedEnd = ten + 35 * minute;
  const struct {
    const char* name;
    StoredSession session;
    std::int64_t now;
    Outcome outcome;
    std::int64_t index;
    // The planned minutes in seconds plus what was added to that phase: 25 * 60 + 600 is 2100. A
    // following break is back to 300, and 0 means nothing was taken up.
    std::int64_t length;
    std::int64_t remaining;
    std::optional<std::int64_t> end;
    // True for a session stored as waiting, and for one whose phase ran out while the person
    // starts each phase. The latter stops at the next phase, paused with its full length and no
    // end: at 13:20 only the focus that ended at 10:25 has passed, and the hour's limit does not
    // apply.
    bool waiting;
    std::vector<PassedPhase> passed;
  } cases[] = {
      {"running, extended by 10 minutes: its own end, its length with them",
       with(stored(Status::running, 0, extendedEnd), 600, false), ten + 30 * minute, Outcome::running, 0, 2100,
       300, extendedEnd, false, {}},
      {"extended, the clock set back an hour: no more than the extended length left",
       with(stored(Status::running, 0, extendedEnd), 600, false), ten - 60 * minute, Outcome::running, 0, 2100,
       2100, ten - 25 * minute, false, {}},
      {"extended, over meanwhile: the next phase has its own length",
       with(stored(Status::running, 0, extendedEnd), 600, false), ten + 36 * minute, Outcome::running, 1, 300,
       240, extendedEnd + 5 * minute, false, {{0, at(ten), at(extendedEnd), 600}}},
      {"paused, extended: more left than the plan",
       with(stored(Status::paused, 1, std::nullopt, ten, 500), 300, false), ten, Outcome::paused, 1, 600, 500,
       {}, false, {}},
      {"paused with more than the extended length: held to it",
       with(stored(Status::paused, 1, std::nullopt, ten, 99'999), 300, false), ten, Outcome::paused, 1, 600, 600,
       {}, false, {}},
      {"waiting: still waiting, whatever the time",
       with(stored(Status::paused, 1, std::nullopt, focusEnd, 300), 0, true, true), ten + 900 * minute,
       Outcome::paused, 1, 300, 300, {}, true, {}},
      {"each phase started by the person, not over: running on", with(stored(Status::running, 0, focusEnd), 0, true),
       ten + 10 * minute, Outcome::running, 0, 1500, 900, focusEnd, false, {}},
      {"each phase started by the person, over meanwhile: waiting at the next from its end",
       with(stored(Status::running, 0, focusEnd), 0, true), ten + 200 * minute, Outcome::paused, 1, 300, 300, {},
       true, {{0, at(ten), at(focusEnd)}}},
      {"each phase started by the person, extended and over meanwhile",
       with(stored(Status::running, 0, extendedEnd), 600, true), ten + 40 * minute, Outcome::paused, 1, 300, 300,
       {}, true, {{0, at(ten), at(extendedEnd), 600}}},
      {"added seconds that cannot be counted with the phase: nothing to take up",
       with(stored(Status::paused, 1, std::nullopt, ten, 1), int64::maxValue, false), ten, Outcome::nothing, -1, 0,
       0, {}, false, {}},
  };
  const RestoreSessionUseCase restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto restored = restore.call(c.session, at(c.now));
    EXPECT_EQ(restored.outcome, c.outcome);
    EXPECT_EQ(restored.phaseIndex, c.index);
    // Compared for every row, so the added seconds must show up in the length and not only in the
    // time left.
    EXPECT_EQ(restored.phaseSeconds, c.length);
    EXPECT_EQ(restored.remainingSeconds, c.remaining);
    EXPECT_EQ(restored.endTime, c.end ? std::optional(at(*c.end)) : std::nullopt);
    EXPECT_EQ(restored.waiting, c.waiting);
    EXPECT_EQ(restored.passed, c.passed);
  }
  // A waiting session begins to wait where the phase before it ended.
  EXPECT_EQ(restore.call(with(stored(Status::running, 0, focusEnd), 0, true), at(ten + 200 * minute)).phaseStartedAt,
            at(focusEnd));
}

}  // namespace
}  // namespace kestrow
