/*
 * Builds the whole export in memory as one string, as CSV or as JSON. Both forms take the phase
 * word from phaseName and the times from formatIsoWithOffset, so they agree on those values. In
 * the CSV only the session id passes through csvField; another column of free text would need it
 * too.
 */
#include "features/history/domain/usecases/export_history.h"

#include <nlohmann/json.hpp>

#include <string_view>

#include "core/utils/time_formatter.h"

namespace kestrow {
namespace {

// One CSV field: quoted when it must be, and a text a spreadsheet would take for a formula (=, +,
// -, @ first, or a tab or carriage return that it skips) kept as text with a leading apostrophe.
std::string csvField(const std::string& text) {
  std::string field = text;
  // The empty check comes first because front() on an empty string is undefined.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
    // Added before the quoting, so the apostrophe lands inside the quotes: =a,b becomes "'=a,b".
    field.insert(field.begin(), '\'');
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Every type but breakTime reads as focus, which suits records that passed whyInvalid.
const char* phaseName(SessionPhaseType type) {
  return type == SessionPhaseType::breakTime ? "breakTime" : "focus";
}

}  // namespace

std::string historyCsv(const std::vector<PhaseRecord>& phases) {
  // Columns are matched by position only, so a change here needs the same change in the row below.
  std::string text = "session_id,phase,planned_seconds,start,end,seconds_run,outcome,long_break,seconds_added,seconds_away,left_out,"
                     "seconds_trimmed\n";
  for (const auto& phase : phases) {
    text += csvField(phase.sessionId) + ',' + phaseName(phase.type) + ',' +
            std::to_string(phase.plannedSeconds) + ',' +
            formatIsoWithOffset(phase.start, phase.startOffsetSeconds) + ',' +
            formatIsoWithOffset(phase.end, phase.endOffsetSeconds) + ',' + std::to_string(phase.secondsRun) +
            ',' + toString(phase.outcome) + ',' + (phase.longBreak ? "true" : "false") + ',' +
            std::to_string(phase.secondsAdded) + ',' + std::to_string(phase.secondsAway) + ',' +
            (phase.leftOut ? "true" : "false") + ',' + std::to_string(phase.secondsTrimmed) + '\n';
  }
  return text;
}

std::string historyJson(const std::vector<PhaseRecord>& phases) {
  // The ordered type keeps keys as inserted, and starting from an array makes an empty history
  // print as [] rather than null.
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const auto& phase : phases) {
    all.push_back({{"sessionId", phase.sessionId},
                   {"phase", phaseName(phase.type)},
                   {"plannedSeconds", phase.plannedSeconds},
                   {"start", formatIsoWithOffset(phase.start, phase.startOffsetSeconds)},
                   {"end", formatIsoWithOffset(phase.end, phase.endOffsetSeconds)},
                   {"secondsRun", phase.secondsRun},
                   {"outcome", toString(phase.outcome)},
                   {"longBreak", phase.longBreak},
                   {"secondsAdded", phase.secondsAdded},
                   {"secondsAway", phase.secondsAway},
                   {"leftOut", phase.leftOut},
                   {"secondsTrimmed", phase.secondsTrimmed}});
  }
  // The -1 puts everything on one line; the default error handler would throw on invalid UTF-8.
  return all.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace kestrow
