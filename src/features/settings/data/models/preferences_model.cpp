/*
 * Turns a parsed JSON entry into preferences and back, so that one bad value costs only itself.
 * `fromJson` starts from a record of defaults and passes each member through a `Reader`, which
 * looks it up, checks its type and, for numbers, its range, and adds a message to the same reading
 * when it is wrong; missing and null members keep their default silently. `toJson` leaves out some
 * groups that equal their defaults, relying on `fromJson` to fill them in again. `lengthName`
 * supplies the words for both directions.
 */
#include "features/settings/data/models/preferences_model.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace kestrow {
namespace {

using Json = PreferencesModel::Json;

// `fromJson` accepts only the names of the lengths listed here, while `toJson` writes whatever
// `lengthName` gives. A new length has to be added in both places, or it is stored and then
// refused on the next reading.
constexpr BellLength lengths[] = {BellLength::once, BellLength::fifteenSeconds, BellLength::untilStopped};

// A stored value as a message quotes it: short, and JSON-escaped so that no control character or
// line break of it reaches the screen as it is.
std::string quoted(const Json& value) {
  constexpr std::size_t quotedAtMost = 80;
  // The `replace` handler puts a replacement character where the text is not valid UTF-8; the
  // default handler would throw and end the whole reading over one message.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() <= quotedAtMost) return text;
  // Steps back over UTF-8 continuation bytes so that no character is split. If a two-byte
  // character lies at bytes 79 and 80, the cut moves from 80 to 79 and drops it whole.
  std::size_t cut = quotedAtMost;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  return text.substr(0, cut) + "\u2026";
}

// What a wrong value is, for "must be ..., not <this>".
std::string described(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "the text " + quoted(value);
    // Numbers, booleans and null are quoted as JSON. Null comes here only as the whole entry,
    // since `member` treats a null member as missing.
    default:
      return quoted(value);
  }
}

// Collects the messages of one reading, each naming its key within the entry.
class Reader {
 public:
  // Keeps a reference to the list, which must outlive the reader.
  explicit Reader(std::vector<std::string>& problems) : _problems(problems) {}

  // `wrong` and `instead` are fragments without a full stop. "must be true or false, not 1" and
  // "false is used instead" are joined into one sentence after the quoted key and the entry's
  // name.
  void report(const std::string& key, const std::string& wrong, const std::string& instead) {
    _problems.push_back("\"" + key + "\" in " + PreferencesModel::entryName + " " + wrong + "; " + instead +
                        ".");
  }

  // The member `key` of `object`, or none when it is missing or null.
  static const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    // Points into `object` itself, so it is valid only while the parsed JSON lives unchanged.
    return &*found;
  }

  // The group `key` as an object; none (with a message when it is there but no object).
  const Json* group(const Json& object, const char* key) {
    const Json* value = member(object, key);
    // A null result makes `flag`, `whole` and `text` treat each member as missing, so a group of
    // the wrong type yields one message rather than one for each of its members.
    if (value == nullptr || value->is_object()) return value;
    report(key, "must be an object, not " + described(*value), "its defaults are used instead");
    return nullptr;
  }

  bool flag(const Json* object, const char* group, const char* key, bool fallback) {
    const Json* value = object == nullptr ? nullptr : member(*object, key);
    if (value == nullptr) return fallback;
    // Nothing is converted: 0, 1 and "true" are all reported and replaced by the fallback.
    if (value->is_boolean()) return value->get<bool>();
    report(path(group, key), "must be true or false, not " + described(*value),
           std::string(fallback ? "true" : "false") + " is used instead");
    return fallback;
  }

  // Takes an integer from `least` to `most`, both included; 5.0 is refused because it is read as a
  // float. `most` must not be negative, since it is cast to unsigned for the comparison. The
  // fallback is returned without a range check.
  std::int64_t whole(const Json* object, const char* group, const char* key, std::int64_t fallback,
                     std::int64_t least, std::int64_t most) {
    const Json* value = object == nullptr ? nullptr : member(*object, key);
    if (value == nullptr) return fallback;
    const std::string instead = std::to_string(fallback) + " is used instead";
    const std::string range = "from " + std::to_string(least) + " to " + std::to_string(most);
    // Non-negative integers are read as unsigned, negative ones as signed; anything with a
    // fraction or an exponent, or too large for 64 bits, is read as a float.
    std::optional<std::int64_t> number;
    // The unsigned test has to come first, because `is_number_integer` is true for unsigned values
    // too.
    if (value->is_number_unsigned()) {
      const auto unsignedValue = value->get<std::uint64_t>();
      // Compared before the cast, so that 18446744073709551615 cannot turn into -1. A larger value
      // leaves `number` empty and is reported by the range check below.
      if (unsignedValue <= static_cast<std::uint64_t>(most))
        number = static_cast<std::int64_t>(unsignedValue);
    } else if (value->is_number_integer()) {
      number = value->get<std::int64_t>();
    } else {
      report(path(group, key), "must be a whole number " + range + ", not " + described(*value), instead);
      return fallback;
    }
    if (!number || *number < least || *number > most) {
      report(path(group, key), "must be " + range + ", not " + described(*value), instead);
      return fallback;
    }
    return *number;
  }

  // The text `key`, or none (with a message when it is there but no text).
  std::optional<std::string> text(const Json* object, const char* group, const char* key,
                                  const std::string& instead) {
    const Json* value = object == nullptr ? nullptr : member(*object, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    report(path(group, key), "must be a text, not " + described(*value), instead);
    return std::nullopt;
  }

  static std::string path(const char* group, const char* key) {
    // Group "bell" and key "file" give "bell.file"; a member at the top level has no group and is
    // named by its key alone.
    return group == nullptr ? std::string(key) : std::string(group) + "." + key;
  }

 private:
  std::vector<std::string>& _problems;
};

// A name of an asset of Kestrow's own: lowercase letters, digits and underscores, nothing that
// could climb out of the assets' folder.
bool isAssetName(std::string_view name) {
  // Needed because the loop alone would let an empty name through.
  if (name.empty()) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// "04:30" for 270 minutes after midnight.
std::string clockTime(std::int64_t minutes) {
  // Holds for 0 to 99 only; beyond that the first character would no longer be a digit.
  const auto twoDigits = [](std::int64_t value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
  };
  return twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

// The minutes after midnight of a time of day "HH:MM" within the history's range and on its steps,
// or none.
std::optional<std::int64_t> dayStartFrom(std::string_view text) {
  const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  // The length is tested first because `digit` indexes without a bounds check.
  if (text.size() != 5 || text[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) return std::nullopt;
  const std::int64_t hours = (text[0] - '0') * 10 + (text[1] - '0');
  const std::int64_t minutes = (text[3] - '0') * 10 + (text[4] - '0');
  const std::int64_t total = hours * 60 + minutes;
  // The minutes need a test of their own: "04:60" adds up to 300, the same as "05:00", and would
  // otherwise pass. No lower bound is needed, as two digits cannot give a negative number.
  if (minutes >= 60 || total > HistoryPreference::latestDayStartMinutes ||
      total % HistoryPreference::dayStartStepMinutes != 0) {
    return std::nullopt;
  }
  return total;
}

}  // namespace

std::string PreferencesModel::dayStartName(std::int64_t minutes) {
  // Anything out of range is named "00:00", which also keeps `clockTime` within two digits. The
  // step is not checked here: a value off the steps is written out, but `dayStartFrom` would
  // refuse that text.
  if (minutes < 0 || minutes > HistoryPreference::latestDayStartMinutes) minutes = 0;
  return clockTime(minutes);
}

// These names are the stored form, so changing one makes `fromJson` report entries that hold the
// old name and use the default length. The return after the switch covers a value that is none of
// the enumerators.
const char* PreferencesModel::lengthName(BellLength length) {
  switch (length) {
    case BellLength::once:
      return "once";
    case BellLength::fifteenSeconds:
      return "fifteenSeconds";
    case BellLength::untilStopped:
      return "untilStopped";
  }
  return "fifteenSeconds";
}

PreferencesReading PreferencesModel::fromJson(const Json& json) {
  PreferencesReading reading;
  Reader reader(reading.problems);
  // The reading already holds defaults, so a branch below that only reports leaves the default in
  // place.
  Preferences& into = reading.preferences;
  const Preferences defaults;
  if (!json.is_object()) {
    reading.problems.push_back(std::string(entryName) + " must be a JSON object, not " + described(json) +
                               "; the defaults are used instead.");
    return reading;
  }

  const Json* longBreaks = reader.group(json, "longBreaks");
  const LongBreaks& breaks = defaults.session.longBreaks;
  into.session.longBreaks.enabled = reader.flag(longBreaks, "longBreaks", "enabled", breaks.enabled);
  into.session.longBreaks.every = reader.whole(longBreaks, "longBreaks", "every", breaks.every,
                                               LongBreaks::fewestEvery, LongBreaks::mostEvery);
  into.session.longBreaks.minutes = reader.whole(longBreaks, "longBreaks", "minutes", breaks.minutes,
                                                 LongBreaks::shortestMinutes, LongBreaks::longestMinutes);
  // A top-level member: the whole entry is searched, and the null group keeps its name free of a
  // prefix.
  into.session.startPhasesMyself =
      reader.flag(&json, nullptr, "startPhasesMyself", defaults.session.startPhasesMyself);

  const Json* bell = reader.group(json, "bell");
  const BellPreference& bellDefaults = defaults.bell;
  const std::string builtInInstead = "\"" + bellDefaults.builtIn + "\" is used instead";
  if (const auto builtIn = reader.text(bell, "bell", "builtIn", builtInInstead)) {
    // Checks the form only; whether a bell of that name exists is not looked up.
    if (isAssetName(*builtIn)) {
      into.bell.builtIn = *builtIn;
    } else {
      reader.report("bell.builtIn",
                    "must be the name of one of Kestrow's bells (lowercase letters, digits and _), not " +
                        quoted(Json(*builtIn)),
                    builtInInstead);
    }
  }
  const std::string noFile = "Kestrow's own bell is used instead";
  if (const auto file = reader.text(bell, "bell", "file", noFile)) {
    // A NUL would end the path early wherever it is passed on as a C string.
    if (file->find('\0') != std::string::npos) {
      reader.report("bell.file", "must not hold a NUL character", noFile);
    } else if (!file->empty() && file->front() != '/') {
      reader.report("bell.file", "must be an absolute path, not " + quoted(Json(*file)), noFile);
    } else {
      into.bell.file = *file;
    }
  }
  into.bell.volumePercent = reader.whole(bell, "bell", "volumePercent", bellDefaults.volumePercent, 0,
                                         BellPreference::loudestPercent);
  const std::string lengthInstead =
      std::string("\"") + lengthName(bellDefaults.length) + "\" is used instead";
  if (const auto length = reader.text(bell, "bell", "length", lengthInstead)) {
    bool known = false;
    for (const BellLength candidate : lengths) {
      // The match is exact, so "Once" is reported as unknown.
      if (*length == lengthName(candidate)) {
        into.bell.length = candidate;
        known = true;
      }
    }
    if (!known) {
      reader.report("bell.length",
                    "must be \"once\", \"fifteenSeconds\" or \"untilStopped\", not " + quoted(Json(*length)),
                    lengthInstead);
    }
  }

  const Json* away = reader.group(json, "away");
  const AwayPreference& awayDefaults = defaults.away;
  into.away.pauseFocus = reader.flag(away, "away", "pauseFocus", awayDefaults.pauseFocus);
  into.away.minutes = reader.whole(away, "away", "minutes", awayDefaults.minutes, AwayPreference::fewestMinutes,
                                   AwayPreference::mostMinutes);

  const Json* doNotDisturb = reader.group(json, "doNotDisturb");
  into.doNotDisturb.whileFocusing =
      reader.flag(doNotDisturb, "doNotDisturb", "whileFocusing", defaults.doNotDisturb.whileFocusing);

  const Json* history = reader.group(json, "history");
  const std::string dayStartInstead =
      "\"" + dayStartName(defaults.history.dayStartsAtMinutes) + "\" is used instead";
  if (const auto dayStart = reader.text(history, "history", "dayStartsAt", dayStartInstead)) {
    // Tests whether there is a value, not whether it is zero, so "00:00" is accepted as 0 minutes.
    if (const auto minutes = dayStartFrom(*dayStart)) {
      into.history.dayStartsAtMinutes = *minutes;
    } else {
      // The times and the step in this message are written out by hand; they have to be changed
      // together with the limits in `HistoryPreference`.
      reader.report("history.dayStartsAt",
                    "must be a time from \"00:00\" to \"06:00\" on the hour or half hour, not " +
                        quoted(Json(*dayStart)),
                    dayStartInstead);
    }
  }

  return reading;
}

PreferencesModel::Json PreferencesModel::toJson(const Preferences& preferences) {
  const LongBreaks& longBreaks = preferences.session.longBreaks;
  const BellPreference& bell = preferences.bell;
  Json json = Json::object();
  json["longBreaks"] = {
      {"enabled", longBreaks.enabled}, {"every", longBreaks.every}, {"minutes", longBreaks.minutes}};
  json["startPhasesMyself"] = preferences.session.startPhasesMyself;
  json["bell"] = {{"builtIn", bell.builtIn},
                  {"file", bell.file},
                  {"volumePercent", bell.volumePercent},
                  {"length", lengthName(bell.length)}};
  // Each of these is kept only when set, so that an entry written with them at their defaults is
  // the entry written before there was a choice.
  if (preferences.away != AwayPreference{}) {
    json["away"] = {{"pauseFocus", preferences.away.pauseFocus}, {"minutes", preferences.away.minutes}};
  }
  if (preferences.doNotDisturb != DoNotDisturbPreference{}) {
    // The outer braces make this an object with one member; a single pair of braces would give a
    // list of two values, which `group` refuses.
    json["doNotDisturb"] = {{"whileFocusing", preferences.doNotDisturb.whileFocusing}};
  }
  if (preferences.history != HistoryPreference{}) {
    // Passes through `dayStartName`, so minutes out of range are stored as "00:00".
    json["history"] = {{"dayStartsAt", dayStartName(preferences.history.dayStartsAtMinutes)}};
  }
  return json;
}

}  // namespace kestrow
