/*
 * Keeps the phases that wait for the history in one small JSON file, read whole and written whole.
 * Loading checks the folder, clears abandoned temporary files, checks the file, then reads and
 * parses it; text that makes no sense is moved aside under another name. Saving goes through the
 * same folder and file checks before it replaces the file, and an empty list removes it instead.
 * Parsing is all or nothing: one bad phase refuses the entire list, with the reason in words.
 */
#include "features/history/data/datasources/waiting_phases_file.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "features/history/data/datasources/private_files.h"
#include "platform/support/small_file.h"

namespace kestrow {
namespace {

using Json = nlohmann::ordered_json;

// Fields added later are optional when read, so files with and without them share this number; a
// file with any other number is refused.
constexpr int fileVersion = 1;

// A whole number that fits a signed 64-bit integer; none for anything else (a float, text, an
// unsigned beyond the signed range).
std::optional<std::int64_t> wholeNumber(const Json& value) {
  // The library counts unsigned numbers as integers too, so they must be tested first.
  // 9223372036854775808, one above the signed maximum, would otherwise be converted to a signed
  // value without a range check.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::variant<PhaseRecord, std::string> phaseFrom(const Json& entry) {
  if (!entry.is_object()) return std::string("a phase is not an object");
  // A missing key and a value of the wrong kind both come back as none, which is why the message
  // further down names both causes.
  const auto number = [&entry](const char* key) -> std::optional<std::int64_t> {
    const auto found = entry.find(key);
    return found == entry.end() ? std::nullopt : wholeNumber(*found);
  };
  const auto text = [&entry](const char* key) -> std::optional<std::string> {
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  const auto sessionId = text("sessionId");
  const auto type = text("type");
  const auto outcome = text("outcome");
  const auto planned = number("plannedSeconds");
  const auto start = number("startUs");
  const auto startOffset = number("startOffsetSeconds");
  const auto end = number("endUs");
  const auto endOffset = number("endOffsetSeconds");
  const auto run = number("secondsRun");
  if (!sessionId || !type || !outcome || !planned || !start || !startOffset || !end || !endOffset || !run) {
    return std::string("a phase lacks one of its fields, or one is of the wrong kind");
  }
  // Written since phases could be long breaks or extended; a file from before has neither, and
  // its phases were neither.
  bool longBreak = false;
  if (const auto found = entry.find("longBreak"); found != entry.end()) {
    if (!found->is_boolean()) return std::string("a phase's longBreak is not true or false");
    longBreak = found->get<bool>();
  }
  std::int64_t added = 0;
  // Absent means 0, but a value that is present and not a whole number, such as 1.5 or null,
  // refuses the phase rather than passing for 0.
  if (entry.contains("secondsAdded")) {
    const auto number = wholeNumber(entry.at("secondsAdded"));
    if (!number) return std::string("a phase's secondsAdded is not a whole number");
    added = *number;
  }
  // Written since the time away was watched; a file from before knew of none.
  std::int64_t away = 0;
  if (entry.contains("secondsAway")) {
    const auto number = wholeNumber(entry.at("secondsAway"));
    if (!number) return std::string("a phase's secondsAway is not a whole number");
    away = *number;
  }
  // The text comes from the file and may be of any length, so the message quotes at most 40 bytes
  // of it.
  if (*type != "focus" && *type != "break") return "a phase is of the unknown type '" + type->substr(0, 40) + "'";
  const auto kept = phaseOutcomeFromString(*outcome);
  if (!kept) return "a phase has the unknown outcome '" + outcome->substr(0, 40) + "'";
  for (const std::int64_t instant : {*start, *end}) {
    if (instant < -platform::DateTime::maxMicroseconds || instant > platform::DateTime::maxMicroseconds) {
      return std::string("a phase's instant is beyond the clock's range");
    }
  }
  // Checked while still 64 bits wide: 18 hours is 64800 seconds, so the narrowing to 32 bits below
  // loses nothing.
  for (const std::int64_t offset : {*startOffset, *endOffset}) {
    if (offset < -maxUtcOffsetSeconds || offset > maxUtcOffsetSeconds) {
      return std::string("a phase's UTC offset is beyond 18 hours");
    }
  }
  PhaseRecord phase{
      .sessionId = *sessionId,
      .type = *type == "focus" ? SessionPhaseType::focus : SessionPhaseType::breakTime,
      .plannedSeconds = *planned,
      .start = platform::DateTime{*start, false},
      .startOffsetSeconds = static_cast<std::int32_t>(*startOffset),
      .end = platform::DateTime{*end, false},
      .endOffsetSeconds = static_cast<std::int32_t>(*endOffset),
      .secondsRun = *run,
      .outcome = *kept,
      .longBreak = longBreak,
      .secondsAdded = added,
      .secondsAway = away,
  };
  // The rules that concern the record as a whole run last, once every field has been read and
  // converted.
  if (auto why = whyInvalid(phase)) return *why;
  return phase;
}

}  // namespace

WaitingPhasesFile::WaitingPhasesFile(QString path) : _path(std::move(path)) {}

std::string WaitingPhasesFile::toJson(const std::vector<PhaseRecord>& phases) {
  Json list = Json::array();
  for (const auto& phase : phases) {
    list.push_back(Json{
        {"sessionId", phase.sessionId},
        {"type", phase.type == SessionPhaseType::focus ? "focus" : "break"},
        {"plannedSeconds", phase.plannedSeconds},
        {"startUs", phase.start.microsecondsSinceEpoch},
        {"startOffsetSeconds", phase.startOffsetSeconds},
        {"endUs", phase.end.microsecondsSinceEpoch},
        {"endOffsetSeconds", phase.endOffsetSeconds},
        {"secondsRun", phase.secondsRun},
        {"outcome", toString(phase.outcome)},
        {"longBreak", phase.longBreak},
        {"secondsAdded", phase.secondsAdded},
        {"secondsAway", phase.secondsAway},
    });
  }
  // A session id from a damaged file may hold bytes that are not UTF-8; they are replaced rather
  // than refused, so that the phase still waits.
  return Json{{"version", fileVersion}, {"phases", std::move(list)}}.dump(-1, ' ', false,
                                                                         Json::error_handler_t::replace) +
         '\n';
}

std::variant<std::vector<PhaseRecord>, std::string> WaitingPhasesFile::fromJson(const std::string& text) {
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) return std::string("it is not JSON");
  if (!document.is_object()) return std::string("it is not a JSON object");
  const auto version = document.find("version");
  // wholeNumber gives none for a version such as "1" or 1.0, and none never equals the number, so
  // those are refused as well.
  if (version == document.end() || wholeNumber(*version) != fileVersion) {
    return std::string("it is not of version 1");
  }
  const auto list = document.find("phases");
  if (list == document.end() || !list->is_array()) return std::string("it has no list of phases");
  std::vector<PhaseRecord> phases;
  phases.reserve(list->size());
  for (const auto& entry : *list) {
    auto phase = phaseFrom(entry);
    if (auto* why = std::get_if<std::string>(&phase)) return *why;
    phases.push_back(std::move(std::get<PhaseRecord>(phase)));
  }
  return phases;
}

// The folder is checked first because clearing leftovers deletes files in it. An absent file is an
// empty list with no problem. A file that is refused or cannot be read stays where it is; only one
// that was read and not understood is set aside.
WaitingPhasesFile::Loaded WaitingPhasesFile::load() {
  const QString folder = QFileInfo(_path).path();
  if (auto problem = private_files::folderProblem(folder, "The folder of the phases waiting for the history")) {
    return {{}, problem->message};
  }
  private_files::removeLeftovers(_path);
  if (auto problem = private_files::fileProblem(_path, "The file of the phases waiting for the history")) {
    return {{}, problem->message};
  }
  const auto read = platform::readSmallFile(_path.toStdString(), largestFile, "the phases waiting for the history");
  if (std::holds_alternative<platform::NoFile>(read)) return {};
  if (const auto* problem = std::get_if<platform::FileProblem>(&read)) return {{}, problem->message};
  auto parsed = fromJson(std::get<std::string>(read));
  if (auto* phases = std::get_if<std::vector<PhaseRecord>>(&parsed)) return {std::move(*phases), std::nullopt};
  return {{},
          "the phases waiting for the history in " + _path.toStdString() + " make no sense (" +
              std::get<std::string>(parsed) + "); " + _setAside()};
}

// Moves the file out of the way so that a later save does not replace it, and returns the end of
// the sentence load is building.
std::string WaitingPhasesFile::_setAside() {
  QString to = _path + QStringLiteral(".bad");
  // exists() follows links and says no for one that leads nowhere, so links are asked about
  // separately; rename would replace either. The names tried are .bad, then .bad.1 up to .bad.99,
  // and when all are taken the file stays put.
  for (int n = 1; QFileInfo::exists(to) || QFileInfo(to).isSymLink(); ++n) {
    if (n > 99) return "the file is left where it is (too many set aside already)";
    to = _path + QStringLiteral(".bad.%1").arg(n);
  }
  if (::rename(QFile::encodeName(_path).constData(), QFile::encodeName(to).constData()) != 0) {
    return std::string("the file could not be moved aside and is left where it is: ") + std::strerror(errno);
  }
  return "it is kept as " + to.toStdString();
}

std::optional<std::string> WaitingPhasesFile::save(const std::vector<PhaseRecord>& phases) {
  const QString folder = QFileInfo(_path).path();
  const std::string what = "The folder of the phases waiting for the history";
  if (phases.empty()) {
    // Nothing waits: the file goes, unless it is not Kestrow's to remove.
    if (auto problem = private_files::folderProblem(folder, what)) return problem->message;
    if (auto problem = private_files::fileProblem(_path, "The file of the phases waiting for the history")) {
      return problem->message;
    }
    // A file already gone is the wanted result. When the folder is absent too, both checks pass
    // and this ends the same way, with nothing made.
    if (::unlink(QFile::encodeName(_path).constData()) != 0 && errno != ENOENT) {
      return "cannot remove " + _path.toStdString() + ": " + std::strerror(errno);
    }
    return std::nullopt;
  }
  // Checked before making, so that nothing is made inside a folder that is refused, and again
  // afterwards, since an absent folder passes the first check and makeFolders accepts whatever
  // already has the name.
  if (auto problem = private_files::folderProblem(folder, what)) return problem->message;
  if (auto problem = private_files::makeFolders(folder, what)) return problem->message;
  if (auto problem = private_files::folderProblem(folder, what)) return problem->message;
  // A link planted at the file's place is not replaced either: it is not Kestrow's.
  if (auto problem = private_files::fileProblem(_path, "The file of the phases waiting for the history")) {
    return problem->message;
  }
  // The full list is written every time, not added to, so `phases` must hold everything that still
  // waits. If this fails, the list saved before is still there.
  return private_files::replaceWhole(_path, toJson(phases));
}

}  // namespace kestrow
