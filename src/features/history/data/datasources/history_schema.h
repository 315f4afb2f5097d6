#pragma once

#include <vector>

namespace kestrow::history_schema {

// One step forward: the statements that take a file from version `version - 1` to `version`.
// Steps are only ever added at the end; a step that was released never changes, since files out
// there went through it.
struct Step {
  int version;
  std::vector<const char*> statements;
};

// Every step, oldest first, starting at version 1.
const std::vector<Step>& steps();

// The version this Kestrow writes; a file whose PRAGMA user_version is higher is left alone.
int latestVersion();

// The oldest version whose phases this Kestrow reads as they are, before (or without) bringing
// the file forward: one opened for reading only, or whose step forward failed.
inline constexpr int oldestReadable = 1;

// What a read of phases selects from a file of `version` (oldestReadable or later), in this
// order: session_id, phase_type, planned_seconds, start_utc_us, start_offset_s, end_utc_us,
// end_offset_s, seconds_run, outcome, long_break, seconds_added, seconds_away, left_out,
// seconds_trimmed; a column the version lacks is given as its default.
const char* phaseColumns(int version);

}  // namespace kestrow::history_schema
