#pragma once

#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "features/history/domain/entities/phase_record.h"

namespace kestrow {

// The phases that wait for the history, kept beside the session so that a kill loses none: a small
// JSON file, oldest phase first,
//   {"version": 1, "phases": [{"sessionId": "…", "type": "focus", "plannedSeconds": 1500,
//     "startUs": …, "startOffsetSeconds": 3600, "endUs": …, "endOffsetSeconds": 3600,
//     "secondsRun": 1500, "outcome": "completed", "longBreak": false, "secondsAdded": 0}, …]}
// ("longBreak" and "secondsAdded" came later within version 1: a phase without them was neither
// a long break nor extended, and a Kestrow from before reads the rest), replaced whole at every change (private_files::replaceWhole) and removed when nothing waits.
// Its folder must be the user's alone, and the file is never read or written through a link.
class WaitingPhasesFile {
 public:
  // Far more than years of phases waiting; anything larger is not this file.
  static constexpr std::int64_t largestFile = 64 << 20;

  explicit WaitingPhasesFile(QString path);

  const QString& path() const { return _path; }

  struct Loaded {
    std::vector<PhaseRecord> phases;
    // What was wrong with the file: it could not be read, or made no sense and was set aside as
    // `<file>.bad` (or `.bad.1` … when that exists), never removed.
    std::optional<std::string> problem;
  };
  // The phases kept, oldest first; none when there is no file. Also removes the new files a kill
  // left behind in the middle of a write.
  Loaded load();

  // Keeps `phases` in place of what the file held; with none, removes the file. Why it failed, the
  // file then being as it was.
  std::optional<std::string> save(const std::vector<PhaseRecord>& phases);

  // The file's text for `phases`, and the phases of a text (or why it is not one).
  static std::string toJson(const std::vector<PhaseRecord>& phases);
  static std::variant<std::vector<PhaseRecord>, std::string> fromJson(const std::string& text);

 private:
  std::string _setAside();

  QString _path;
};

}  // namespace kestrow
