#include "features/history/data/datasources/history_schema.h"

namespace kestrow::history_schema {

const std::vector<Step>& steps() {
  static const std::vector<Step> all = {
      {1,
       {
           // One row per phase that ended. Instants are UTC microseconds since the epoch, each
           // with the local clock's offset from UTC then; start_day is the Julian day number of
           // the local date at the start (local_calendar::dayOf), kept so that the day queries
           // read an index instead of working out every row's date.
           R"(CREATE TABLE phases (
                id INTEGER PRIMARY KEY,
                session_id TEXT NOT NULL,
                phase_type TEXT NOT NULL CHECK (phase_type IN ('focus', 'break')),
                planned_seconds INTEGER NOT NULL,
                start_utc_us INTEGER NOT NULL,
                start_offset_s INTEGER NOT NULL,
                start_day INTEGER NOT NULL,
                end_utc_us INTEGER NOT NULL,
                end_offset_s INTEGER NOT NULL,
                seconds_run INTEGER NOT NULL,
                outcome TEXT NOT NULL CHECK (outcome IN ('completed', 'stopped', 'replaced', 'restored'))
              ))",
           // A phase is kept once: recorded again (a restart after a crash between the record
           // and the session's own store records the same phase), it is the same start of the
           // same session, and the record already kept stands.
           "CREATE UNIQUE INDEX phases_once ON phases (session_id, start_utc_us)",
           // The page's days and the export, in order of start.
           "CREATE INDEX phases_by_day ON phases (start_day, start_utc_us)",
           // The streak walks back over the days with a focus phase that ran out (watched, or while
           // Kestrow was closed).
           "CREATE INDEX completed_focus_days ON phases (start_day) "
           "WHERE phase_type = 'focus' AND outcome IN ('completed', 'restored')",
       }},
      {2,
       {
           // Phases the person skipped, extended or that were long breaks. SQLite cannot change
           // a CHECK constraint in place, so the table is made anew beside the old one, filled
           // with every row (ids and all), and put in its place with its indexes; the step runs
           // in one transaction, so a file is either all of version 1 or all of version 2.
           R"(CREATE TABLE phases_2 (
                id INTEGER PRIMARY KEY,
                session_id TEXT NOT NULL,
                phase_type TEXT NOT NULL CHECK (phase_type IN ('focus', 'break')),
                planned_seconds INTEGER NOT NULL,
                start_utc_us INTEGER NOT NULL,
                start_offset_s INTEGER NOT NULL,
                start_day INTEGER NOT NULL,
                end_utc_us INTEGER NOT NULL,
                end_offset_s INTEGER NOT NULL,
                seconds_run INTEGER NOT NULL,
                outcome TEXT NOT NULL
                  CHECK (outcome IN ('completed', 'stopped', 'replaced', 'restored', 'skipped')),
                long_break INTEGER NOT NULL DEFAULT 0
                  CHECK (long_break IN (0, 1) AND (long_break = 0 OR phase_type = 'break')),
                seconds_added INTEGER NOT NULL DEFAULT 0 CHECK (seconds_added >= 0)
              ))",
           "INSERT INTO phases_2 (id, session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, "
           "start_day, end_utc_us, end_offset_s, seconds_run, outcome) "
           "SELECT id, session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, start_day, "
           "end_utc_us, end_offset_s, seconds_run, outcome FROM phases",
           "DROP TABLE phases",
           "ALTER TABLE phases_2 RENAME TO phases",
           "CREATE UNIQUE INDEX phases_once ON phases (session_id, start_utc_us)",
           "CREATE INDEX phases_by_day ON phases (start_day, start_utc_us)",
           "CREATE INDEX completed_focus_days ON phases (start_day) "
           "WHERE phase_type = 'focus' AND outcome IN ('completed', 'restored')",
       }},
      {3,
       {
           // The time the person was away during each phase, and what they fixed in the record
           // since: a phase left out of the totals (kept, and shown so), and the seconds taken off
           // what a focus phase counts. Each column comes with a default every existing row
           // meets, so the rows stay where they are and nothing is copied: a ten-year history
           // takes this step as fast as a new one. The streak's index still serves, since its
           // query only adds conditions to the index's own.
           "ALTER TABLE phases ADD COLUMN seconds_away INTEGER NOT NULL DEFAULT 0 CHECK (seconds_away >= 0)",
           "ALTER TABLE phases ADD COLUMN left_out INTEGER NOT NULL DEFAULT 0 CHECK (left_out IN (0, 1))",
           "ALTER TABLE phases ADD COLUMN seconds_trimmed INTEGER NOT NULL DEFAULT 0 "
           "CHECK (seconds_trimmed = 0 OR "
           "(phase_type = 'focus' AND seconds_trimmed > 0 AND seconds_trimmed <= seconds_run))",
       }},
  };
  return all;
}

int latestVersion() { return steps().back().version; }

const char* phaseColumns(int version) {
  // Version 1 knew neither long breaks nor extensions: its phases were neither. Before version 3
  // no time away was watched and nothing was fixed.
  if (version < 2) {
    return "session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, end_utc_us, "
           "end_offset_s, seconds_run, outcome, 0, 0, 0, 0, 0";
  }
  if (version < 3) {
    return "session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, end_utc_us, "
           "end_offset_s, seconds_run, outcome, long_break, seconds_added, 0, 0, 0";
  }
  return "session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, end_utc_us, "
         "end_offset_s, seconds_run, outcome, long_break, seconds_added, seconds_away, left_out, seconds_trimmed";
}

}  // namespace kestrow::history_schema
