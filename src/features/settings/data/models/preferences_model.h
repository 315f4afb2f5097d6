#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "features/settings/domain/entities/preferences.h"
#include "features/settings/domain/entities/preferences_reading.h"

namespace kestrow {

// The stored form of Kestrow's preferences, one JSON object:
// {"longBreaks":{"enabled":bool,"every":int,"minutes":int},"startPhasesMyself":bool,
//  "bell":{"builtIn":string,"file":string,"volumePercent":int,"length":"once"|"fifteenSeconds"|"untilStopped"},
//  "away":{"pauseFocus":bool,"minutes":int},"doNotDisturb":{"whileFocusing":bool},
//  "history":{"dayStartsAt":"HH:MM"}}
// where "away", "doNotDisturb" and "history" are each written only when not at their defaults.
class PreferencesModel final {
 public:
  using Json = nlohmann::ordered_json;

  // The name of the entry, as the messages about it say it.
  static constexpr const char* entryName = "kestrow_preferences";

  // Reads `json` member by member: a missing or null member takes its default without a word; a
  // member of the wrong type or out of its range takes its default, and the reading says which
  // and why, one message each; unknown members are ignored. The good values are kept whatever is
  // wrong beside them. Never throws.
  static PreferencesReading fromJson(const Json& json);

  // Every member, in the order above.
  static Json toJson(const Preferences& preferences);

  // "04:30" for 270 minutes; midnight for anything outside the history's range.
  static std::string dayStartName(std::int64_t minutes);

  // "once", "fifteenSeconds", "untilStopped".
  static const char* lengthName(BellLength length);
};

}  // namespace kestrow
