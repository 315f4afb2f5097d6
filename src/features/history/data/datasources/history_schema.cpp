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
  };
  return all;
}

int latestVersion() { return steps().back().version; }

}  // namespace kestrow::history_schema
