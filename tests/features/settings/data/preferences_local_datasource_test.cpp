/*
 * Checks how preferences travel between one JSON text in a key-value store and the Preferences
 * struct, in both directions. The reading tests put a value into a fresh store, read it through
 * the data source and compare both the struct and the list of problem messages; the table of bad
 * values damages one member of a fully set entry at a time. The writing tests compare the stored
 * text byte for byte, so member order and left-out groups count. Where the store itself fails,
 * reading falls back to the defaults with a reason, while writing throws.
 */
#include "features/settings/data/datasources/preferences_local_datasource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "core/error/exceptions.h"
#include "core/error/failures.h"
#include "features/settings/data/repositories/preferences_repository_impl.h"
#include "platform/prefs/ini_preference_store.h"
#include "support/await_task.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using testing::awaitTask;
using testing::InMemoryPreferenceStore;

// The name of the store's entry, which the expected messages also spell out, so changing it means
// changing them too.
constexpr const char* key = "kestrow_preferences";

// Every member away from its default, so that a value read back as its default shows.
constexpr const char* allSet =
    R"({"longBreaks":{"enabled":true,"every":3,"minutes":20},"startPhasesMyself":true,)"
    R"("bell":{"builtIn":"soft_chime","file":"/home/me/bell.ogg","volumePercent":40,"length":"untilStopped"},)"
    R"("away":{"pauseFocus":true,"minutes":12},"doNotDisturb":{"whileFocusing":true}})";

// The same values as `allSet`, and the two must change together: reading `allSet` has to give this
// struct, and saving this struct has to give `allSet` byte for byte. The start of the day stays at
// midnight here, which is why `allSet` has no "history" group.
Preferences allSetValues() {
  Preferences p;
  p.session.longBreaks = {.enabled = true, .every = 3, .minutes = 20};
  p.session.startPhasesMyself = true;
  p.bell = {.builtIn = "soft_chime",
            .file = "/home/me/bell.ogg",
            .volumePercent = 40,
            .length = BellLength::untilStopped};
  p.away = {.pauseFocus = true, .minutes = 12};
  p.doNotDisturb.whileFocusing = true;
  return p;
}

// `allSet` with the member at `path` ("bell.length") given `value` as JSON text.
std::string allSetWith(const std::string& path, const std::string& value) {
  // The ordered kind of JSON keeps members where they stand and appends new ones, so the problems
  // come in a predictable order and a group `allSet` lacks, such as "history", lands at the end.
  auto json = nlohmann::ordered_json::parse(allSet);
  const auto dot = path.find('.');
  if (dot == std::string::npos) {
    // A path without a dot replaces a whole group or a top-level member: "away" with `true` leaves
    // neither of that group's two values behind.
    json[path] = nlohmann::ordered_json::parse(value);
  } else {
    // Only the first dot splits the path, which is enough for members one level down. A missing
    // group is created on the way, so "history.dayStartsAt" works although `allSet` has no
    // "history".
    json[path.substr(0, dot)][path.substr(dot + 1)] = nlohmann::ordered_json::parse(value);
  }
  // The text is written out anew from the parsed value, so a number can change its look: 2.5e1
  // goes into the entry as 25.0, and that is the form the message quotes.
  return json.dump();
}

// Reads one entry through a store and data source of its own, so no case sees what another left
// behind. `std::nullopt` stands for an entry that is missing, which is not the same as one holding
// an empty text.
PreferencesReading readingOf(const std::optional<platform::StoredValue>& stored) {
  auto store = std::make_shared<InMemoryPreferenceStore>();
  // The value goes straight into the store's entries and not through a write, so `writes` is still
  // empty when the reading starts.
  if (stored) store->entries.insert_or_assign(key, *stored);
  PreferencesLocalDataSourceImpl dataSource(store);
  auto reading = awaitTask(dataSource.getPreferences());
  // Reading must not repair a bad entry by saving the defaults over it: what the person wrote
  // stays until the next real save.
  EXPECT_TRUE(store->writes.empty()) << "reading wrote the entry";
  return reading;
}

// Entries that are missing or good read without a word.
TEST(PreferencesLocalDataSource, ReadsMissingAndGoodEntriesWithoutAWord) {
  struct Case {
    const char* name;
    // No value means no entry at all; an empty string is an entry with nothing in it. Both have to
    // read as the defaults without a message.
    std::optional<std::string> text;
    std::function<Preferences()> expected;
  };
  // A member that is null counts as left out, not as a value of the wrong type. The two ends of a
  // range are good values: 2 and 10 for `every`, 60 for the long break's minutes, 0 for the
  // volume, 1 and 30 for the minutes away.
  const Case cases[] = {
      {"missing", std::nullopt, [] { return Preferences{}; }},
      {"empty text", "", [] { return Preferences{}; }},
      {"empty object", "{}", [] { return Preferences{}; }},
      {"every member set", allSet, allSetValues},
      {"members null", R"({"longBreaks":null,"bell":{"volumePercent":null,"length":null}})",
       [] { return Preferences{}; }},
      {"unknown keys ignored", R"({"theme":"dark","longBreaks":{"every":10,"colour":1},"bell":{"x":[1]}})",
       [] {
         Preferences p;
         p.session.longBreaks.every = 10;
         return p;
       }},
      {"the bounds", R"({"longBreaks":{"every":2,"minutes":60},"bell":{"volumePercent":0,"length":"once"}})",
       [] {
         Preferences p;
         p.session.longBreaks.every = 2;
         p.session.longBreaks.minutes = 60;
         p.bell.volumePercent = 0;
         p.bell.length = BellLength::once;
         return p;
       }},
      {"no file", R"({"bell":{"file":""}})", [] { return Preferences{}; }},
      {"away after the fewest minutes", R"({"away":{"minutes":1}})",
       [] {
         Preferences p;
         p.away.minutes = 1;
         return p;
       }},
      {"away after the most minutes, pausing", R"({"away":{"pauseFocus":true,"minutes":30}})",
       [] {
         Preferences p;
         p.away = {.pauseFocus = true, .minutes = 30};
         return p;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The missing case has to stay missing here; turning it into an empty text would run the
    // second case twice.
    const auto reading =
        readingOf(c.text ? std::optional(platform::StoredValue::text(*c.text)) : std::nullopt);
    EXPECT_EQ(reading.preferences, c.expected());
    // Comparing with an empty list, not just asking whether it is empty, prints the unexpected
    // messages when this fails.
    EXPECT_EQ(reading.problems, std::vector<std::string>{});
  }
}

// Each bad value is replaced by its default, with one message naming its key and what is wrong,
// and every other value of the entry is kept.
TEST(PreferencesLocalDataSource, ABadValueTakesItsDefaultAndTheRestIsKept) {
  // `value` is JSON text, so a text needs its own quotes: "1" is the number 1 and R"("3")" is the
  // text 3. `asDefault` puts back in the expected struct just what the bad value costs.
  struct Case {
    const char* path;
    const char* value;
    const char* message;
    std::function<void(Preferences&)> asDefault;
  };
  // The resets take the defaults from the struct while the messages spell them out, so a changed
  // default shows up as a message that no longer matches.
  const Preferences defaults;
  const auto resetEvery = [&](Preferences& p) {
    p.session.longBreaks.every = defaults.session.longBreaks.every;
  };
  const auto resetMinutes = [&](Preferences& p) {
    p.session.longBreaks.minutes = defaults.session.longBreaks.minutes;
  };
  const auto resetVolume = [&](Preferences& p) { p.bell.volumePercent = defaults.bell.volumePercent; };
  const auto resetLength = [&](Preferences& p) { p.bell.length = defaults.bell.length; };
  const auto resetBuiltIn = [&](Preferences& p) { p.bell.builtIn = defaults.bell.builtIn; };
  const auto resetFile = [&](Preferences& p) { p.bell.file = defaults.bell.file; };
  const auto resetAwayMinutes = [&](Preferences& p) { p.away.minutes = defaults.away.minutes; };
  // The wording depends on what is wrong. A whole number outside the range is told the range
  // alone, while 3.0, "3" or a list is told that a whole number is needed, even where the amount
  // would fit. The two huge numbers are the ends of the signed and unsigned 64-bit ranges:
  // squeezed into a signed 64-bit integer, 18446744073709551615 would turn into -1, and the
  // message would quote a number the person never wrote.
  const Case cases[] = {
      {"longBreaks.enabled", "1",
       R"("longBreaks.enabled" in kestrow_preferences must be true or false, not 1; false is used instead.)",
       [](Preferences& p) { p.session.longBreaks.enabled = false; }},
      {"startPhasesMyself", R"("yes")",
       R"("startPhasesMyself" in kestrow_preferences must be true or false, not the text "yes"; false is used instead.)",
       [](Preferences& p) { p.session.startPhasesMyself = false; }},
      {"longBreaks.every", "1",
       R"("longBreaks.every" in kestrow_preferences must be from 2 to 10, not 1; 4 is used instead.)",
       resetEvery},
      {"longBreaks.every", "11",
       R"("longBreaks.every" in kestrow_preferences must be from 2 to 10, not 11; 4 is used instead.)",
       resetEvery},
      {"longBreaks.every", "-9223372036854775808",
       R"("longBreaks.every" in kestrow_preferences must be from 2 to 10, not -9223372036854775808; 4 is used instead.)",
       resetEvery},
      {"longBreaks.every", "18446744073709551615",
       R"("longBreaks.every" in kestrow_preferences must be from 2 to 10, not 18446744073709551615; 4 is used instead.)",
       resetEvery},
      {"longBreaks.every", "3.0",
       R"("longBreaks.every" in kestrow_preferences must be a whole number from 2 to 10, not 3.0; 4 is used instead.)",
       resetEvery},
      {"longBreaks.every", R"("3")",
       R"("longBreaks.every" in kestrow_preferences must be a whole number from 2 to 10, not the text "3"; 4 is used instead.)",
       resetEvery},
      {"longBreaks.minutes", "4",
       R"("longBreaks.minutes" in kestrow_preferences must be from 5 to 60, not 4; 15 is used instead.)",
       resetMinutes},
      {"longBreaks.minutes", "61",
       R"("longBreaks.minutes" in kestrow_preferences must be from 5 to 60, not 61; 15 is used instead.)",
       resetMinutes},
      {"longBreaks.minutes", "2.5e1",
       R"("longBreaks.minutes" in kestrow_preferences must be a whole number from 5 to 60, not 25.0; 15 is used instead.)",
       resetMinutes},
      {"bell.volumePercent", "-1",
       R"("bell.volumePercent" in kestrow_preferences must be from 0 to 100, not -1; 100 is used instead.)",
       resetVolume},
      {"bell.volumePercent", "101",
       R"("bell.volumePercent" in kestrow_preferences must be from 0 to 100, not 101; 100 is used instead.)",
       resetVolume},
      {"bell.volumePercent", "[50]",
       R"("bell.volumePercent" in kestrow_preferences must be a whole number from 0 to 100, not a list; 100 is used instead.)",
       resetVolume},
      {"bell.length", R"("forever")",
       R"("bell.length" in kestrow_preferences must be "once", "fifteenSeconds" or "untilStopped", not "forever"; "fifteenSeconds" is used instead.)",
       resetLength},
      {"bell.length", "2",
       R"("bell.length" in kestrow_preferences must be a text, not 2; "fifteenSeconds" is used instead.)",
       resetLength},
      {"bell.builtIn", R"("../../etc/passwd")",
       R"("bell.builtIn" in kestrow_preferences must be the name of one of Kestrow's bells (lowercase letters, digits and _), not "../../etc/passwd"; "transition_bell" is used instead.)",
       resetBuiltIn},
      {"bell.builtIn", R"("Bell")",
       R"("bell.builtIn" in kestrow_preferences must be the name of one of Kestrow's bells (lowercase letters, digits and _), not "Bell"; "transition_bell" is used instead.)",
       resetBuiltIn},
      {"bell.builtIn", R"("")",
       R"("bell.builtIn" in kestrow_preferences must be the name of one of Kestrow's bells (lowercase letters, digits and _), not ""; "transition_bell" is used instead.)",
       resetBuiltIn},
      {"bell.builtIn", "{}",
       R"("bell.builtIn" in kestrow_preferences must be a text, not an object; "transition_bell" is used instead.)",
       resetBuiltIn},
      {"bell.file", R"("bells/mine.wav")",
       R"("bell.file" in kestrow_preferences must be an absolute path, not "bells/mine.wav"; Kestrow's own bell is used instead.)",
       resetFile},
      {"bell.file", R"("/home/me/a\u0000b.wav")",
       R"("bell.file" in kestrow_preferences must not hold a NUL character; Kestrow's own bell is used instead.)",
       resetFile},
      {"bell.file", "false",
       R"("bell.file" in kestrow_preferences must be a text, not false; Kestrow's own bell is used instead.)",
       resetFile},
      {"longBreaks", "[true,3,20]",
       R"("longBreaks" in kestrow_preferences must be an object, not a list; its defaults are used instead.)",
       [&](Preferences& p) { p.session.longBreaks = defaults.session.longBreaks; }},
      {"bell", R"("loud")",
       R"("bell" in kestrow_preferences must be an object, not the text "loud"; its defaults are used instead.)",
       [&](Preferences& p) { p.bell = defaults.bell; }},
      {"away.pauseFocus", "1",
       R"("away.pauseFocus" in kestrow_preferences must be true or false, not 1; false is used instead.)",
       [](Preferences& p) { p.away.pauseFocus = false; }},
      {"away.minutes", "0",
       R"("away.minutes" in kestrow_preferences must be from 1 to 30, not 0; 5 is used instead.)", resetAwayMinutes},
      {"away.minutes", "31",
       R"("away.minutes" in kestrow_preferences must be from 1 to 30, not 31; 5 is used instead.)", resetAwayMinutes},
      {"away.minutes", "-9223372036854775808",
       R"("away.minutes" in kestrow_preferences must be from 1 to 30, not -9223372036854775808; 5 is used instead.)",
       resetAwayMinutes},
      {"away.minutes", "18446744073709551615",
       R"("away.minutes" in kestrow_preferences must be from 1 to 30, not 18446744073709551615; 5 is used instead.)",
       resetAwayMinutes},
      {"away.minutes", "7.5",
       R"("away.minutes" in kestrow_preferences must be a whole number from 1 to 30, not 7.5; 5 is used instead.)",
       resetAwayMinutes},
      {"away.minutes", R"("10")",
       R"("away.minutes" in kestrow_preferences must be a whole number from 1 to 30, not the text "10"; 5 is used instead.)",
       resetAwayMinutes},
      {"away", "true",
       R"("away" in kestrow_preferences must be an object, not true; its defaults are used instead.)",
       [&](Preferences& p) { p.away = defaults.away; }},
      {"doNotDisturb.whileFocusing", R"("on")",
       R"("doNotDisturb.whileFocusing" in kestrow_preferences must be true or false, not the text "on"; false is used instead.)",
       [](Preferences& p) { p.doNotDisturb.whileFocusing = false; }},
      {"doNotDisturb", "[true]",
       R"("doNotDisturb" in kestrow_preferences must be an object, not a list; its defaults are used instead.)",
       [&](Preferences& p) { p.doNotDisturb = defaults.doNotDisturb; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " = " + c.value);
    const std::string text = allSetWith(c.path, c.value);
    const auto reading = readingOf(platform::StoredValue::text(text));
    // The expectation starts with every member set and loses one value or group, so a reading that
    // gave up on the entry, or reset a neighbour as well, would not match. For "longBreaks.every"
    // = 11, `every` goes from 3 to 4 while `enabled` stays true and `minutes` stays 20.
    Preferences expected = allSetValues();
    c.asDefault(expected);
    EXPECT_EQ(reading.preferences, expected) << text;
    // The list must hold this one message and no more; a bad group is also reported once, not once
    // for each member it would have held.
    EXPECT_EQ(reading.problems, std::vector<std::string>{c.message});
  }

  // Several bad values: one message each, in the entry's order, and the good ones kept.
  const auto reading = readingOf(platform::StoredValue::text(
      R"({"longBreaks":{"enabled":true,"every":0,"minutes":"x"},"bell":{"volumePercent":30,"length":"loud"}})"));
  // This entry leaves out most members, so here the expectation starts from the defaults and adds
  // the two good values, `enabled` and the volume of 30.
  Preferences expected;
  expected.session.longBreaks.enabled = true;
  expected.bell.volumePercent = 30;
  EXPECT_EQ(reading.preferences, expected);
  ASSERT_EQ(reading.problems.size(), 3u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // message begins with the quoted name, whatever the rest says.
  EXPECT_EQ(reading.problems[0].rfind("\"longBreaks.every\"", 0), 0u) << reading.problems[0];
  EXPECT_EQ(reading.problems[1].rfind("\"longBreaks.minutes\"", 0), 0u) << reading.problems[1];
  EXPECT_EQ(reading.problems[2].rfind("\"bell.length\"", 0), 0u) << reading.problems[2];
}

// When the history's day starts: read on the half hour from midnight to 06:00, anything else
// reported and read as midnight with the rest kept; written only when it is not midnight.
TEST(PreferencesLocalDataSource, ReadsAndWritesWhenTheDayStarts) {
  // `message` holds just the quoted value; the loop puts `wrong` before it and `instead` after it,
  // since the sentence is the same for each bad time.
  struct Case {
    const char* value;
    std::int64_t minutes;
    const char* message;  // none when the value is good
  };
  const std::string wrong = R"("history.dayStartsAt" in kestrow_preferences must be a time from "00:00" to "06:00" on the hour or half hour, not )";
  const std::string instead = R"(; "00:00" is used instead.)";
  // Each bad time breaks one part of the rule. "06:30" is on the half hour but past the end, and
  // "04:15" is in range but between the steps. "4:00" lacks its leading zero, while "-1:00" has
  // the right length and the colon in the right place. "01:60" would add up to 120 minutes, a time
  // that is allowed as "02:00", so the minutes have to be checked by themselves and not only the
  // sum.
  const Case cases[] = {
      {R"("00:00")", 0, nullptr},
      {R"("04:00")", 240, nullptr},
      {R"("02:30")", 150, nullptr},
      {R"("06:00")", 360, nullptr},
      {"null", 0, nullptr},
      {R"("06:30")", 0, "\"06:30\""},
      {R"("04:15")", 0, "\"04:15\""},
      {R"("4:00")", 0, "\"4:00\""},
      {R"("-1:00")", 0, "\"-1:00\""},
      {R"("01:60")", 0, "\"01:60\""},
      {R"("99:99")", 0, "\"99:99\""},
      {R"("04:00 ")", 0, "\"04:00 \""},
      {R"("")", 0, "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = allSetWith("history.dayStartsAt", c.value);
    const auto reading = readingOf(platform::StoredValue::text(text));
    Preferences expected = allSetValues();
    // A bad time has 0 in the table, the default of midnight, while the members from `allSet` have
    // to come through unchanged.
    expected.history.dayStartsAtMinutes = c.minutes;
    EXPECT_EQ(reading.preferences, expected) << text;
    EXPECT_EQ(reading.problems, c.message == nullptr ? std::vector<std::string>{}
                                                     : std::vector<std::string>{wrong + c.message + instead});
  }
  // The number 240 is what the struct holds for 04:00, but the entry takes only the written form,
  // so it is refused for its type before its size matters.
  EXPECT_EQ(readingOf(platform::StoredValue::text(allSetWith("history.dayStartsAt", "240"))).problems,
            std::vector<std::string>{
                R"("history.dayStartsAt" in kestrow_preferences must be a text, not 240; "00:00" is used instead.)"});
  EXPECT_EQ(readingOf(platform::StoredValue::text(allSetWith("history", "[]"))).problems,
            std::vector<std::string>{
                R"("history" in kestrow_preferences must be an object, not a list; its defaults are used instead.)"});

  // From here on the test writes: a fresh store shows the text that is saved and then feeds it
  // back to the same data source.
  auto store = std::make_shared<InMemoryPreferenceStore>();
  PreferencesLocalDataSourceImpl dataSource(store);
  Preferences late = allSetValues();
  // 270 minutes are 4 hours and 30 minutes, so the entry must say "04:30", with the leading zero
  // that reading insists on.
  late.history.dayStartsAtMinutes = 270;
  EXPECT_EQ(awaitTask(dataSource.updatePreferences(late)), late);
  // Cutting the last brace off `allSet` lets the new group follow the existing ones; the appended
  // text closes both the group and the entry.
  EXPECT_EQ(store->writes.back(), std::string(allSet).substr(0, std::string(allSet).size() - 1) +
                                      R"(,"history":{"dayStartsAt":"04:30"}})");
  EXPECT_EQ(awaitTask(dataSource.getPreferences()).preferences, late);
}

// Pausing while away and holding notifications back are written only when not at their
// defaults, each group whole, so that an entry with both at their defaults is byte for byte the
// entry written before either existed.
TEST(PreferencesLocalDataSource, WritesTheAwayAndDoNotDisturbGroupsOnlyWhenSet) {
  // The entry with all its defaults but without the closing brace, which each case's `tail`
  // supplies after the groups it expects.
  const std::string before =
      R"({"longBreaks":{"enabled":false,"every":4,"minutes":15},"startPhasesMyself":false,)"
      R"("bell":{"builtIn":"transition_bell","file":"","volumePercent":100,"length":"fifteenSeconds"})";
  struct Case {
    const char* name;
    std::function<void(Preferences&)> edit;
    const char* tail;
  };
  // One changed member brings its whole group along: 30 minutes alone also writes "pauseFocus" as
  // false, and pausing alone also writes the default of 5 minutes. The last case fixes the order
  // of the three optional groups: away, then doNotDisturb, then history.
  const Case cases[] = {
      {"both at their defaults", [](Preferences&) {}, "}"},
      {"pausing, after the default minutes", [](Preferences& p) { p.away.pauseFocus = true; },
       R"(,"away":{"pauseFocus":true,"minutes":5}})"},
      {"not pausing, other minutes kept", [](Preferences& p) { p.away.minutes = 30; },
       R"(,"away":{"pauseFocus":false,"minutes":30}})"},
      {"holding notifications back", [](Preferences& p) { p.doNotDisturb.whileFocusing = true; },
       R"(,"doNotDisturb":{"whileFocusing":true}})"},
      {"both, and a later day",
       [](Preferences& p) {
         p.away = {.pauseFocus = true, .minutes = 1};
         p.doNotDisturb.whileFocusing = true;
         p.history.dayStartsAtMinutes = 60;
       },
       R"(,"away":{"pauseFocus":true,"minutes":1},"doNotDisturb":{"whileFocusing":true},"history":{"dayStartsAt":"01:00"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_shared<InMemoryPreferenceStore>();
    PreferencesLocalDataSourceImpl dataSource(store);
    Preferences preferences;
    c.edit(preferences);
    EXPECT_EQ(awaitTask(dataSource.updatePreferences(preferences)), preferences);
    // One save is one write; a second would mean that the groups were stored in steps, and a
    // failure between them could leave half an entry.
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->writes[0], before + c.tail);
    // A group that was left out has to read back as its defaults without a message, or saving and
    // reading would not give the same preferences.
    const auto reading = awaitTask(dataSource.getPreferences());
    EXPECT_EQ(reading.preferences, preferences);
    EXPECT_EQ(reading.problems, std::vector<std::string>{});
  }
}

// An entry that cannot be read at all gives the defaults and one message that says why.
TEST(PreferencesLocalDataSource, AnUnreadableEntryGivesTheDefaultsAndSaysWhy) {
  // The case holds a stored value and not a string, because the last one is an entry whose type is
  // not text at all.
  struct Case {
    const char* name;
    platform::StoredValue stored;
    const char* message;
  };
  // The first 40 characters of `allSet` end just after `"every":3,`, so two good values stand
  // before the cut. They are dropped all the same: text that does not parse gives nothing but
  // defaults. The 100,000 open brackets have to end in the same message, not in a crash from the
  // depth.
  const Case cases[] = {
      {"not JSON", platform::StoredValue::text("longBreaks=on"),
       "kestrow_preferences is not JSON; the defaults are used instead."},
      {"truncated", platform::StoredValue::text(std::string(allSet).substr(0, 40)),
       "kestrow_preferences is not JSON; the defaults are used instead."},
      {"deeply nested", platform::StoredValue::text(std::string(100'000, '[')),
       "kestrow_preferences is not JSON; the defaults are used instead."},
      {"a list", platform::StoredValue::text("[1,2]"),
       "kestrow_preferences must be a JSON object, not a list; the defaults are used instead."},
      {"a number", platform::StoredValue::text("42"),
       "kestrow_preferences must be a JSON object, not 42; the defaults are used instead."},
      {"a text of a text", platform::StoredValue::text(R"("on")"),
       R"(kestrow_preferences must be a JSON object, not the text "on"; the defaults are used instead.)"},
      {"not a text", platform::StoredValue::other("list"),
       "kestrow_preferences is a list, not a text; the defaults are used instead."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reading = readingOf(c.stored);
    EXPECT_EQ(reading.preferences, Preferences{});
    EXPECT_EQ(reading.problems, std::vector<std::string>{c.message});
  }
}

// A long bad text is quoted only in part, and what it holds reaches the message escaped.
TEST(PreferencesLocalDataSource, AMessageQuotesALongOrOddValueShortAndEscaped) {
  // The `\n` is inside a raw string, so the entry holds the JSON escape and the value ends in a
  // line break after its 5000 letters.
  const auto reading =
      readingOf(platform::StoredValue::text(R"({"bell":{"length":")" + std::string(5000, 'x') + R"(\n"}})"));
  ASSERT_EQ(reading.problems.size(), 1u);
  // The limit covers the whole message, with the key and the advice around the quoted part.
  EXPECT_LT(reading.problems[0].size(), 300u);
  // The ellipsis comes straight after the letters and the semicolon straight after it, so the
  // quoted part is cut within the run of letters and has no closing quote.
  EXPECT_NE(reading.problems[0].find("xxx\u2026;"), std::string::npos) << reading.problems[0];

  // Once parsed, this value holds a real line break. The message must show it as a backslash and
  // an n, so that one problem stays on one line.
  const auto odd = readingOf(platform::StoredValue::text(R"({"bell":{"builtIn":"a\nb"}})"));
  ASSERT_EQ(odd.problems.size(), 1u);
  EXPECT_EQ(odd.problems[0].find('\n'), std::string::npos) << odd.problems[0];
  EXPECT_NE(odd.problems[0].find(R"("a\nb")"), std::string::npos) << odd.problems[0];
}

// The store itself cannot be read (a file too large, say): the defaults, and the store's reason.
TEST(PreferencesLocalDataSource, AStoreThatCannotBeReadGivesTheDefaultsWithItsReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Kestrow.conf");
  {
    // The inner block closes the file before the store loads it; without that, part of the text
    // could still be in the buffer.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value alone is 10 * 1024 * 1024 = 10,485,760 bytes, and the section header, the name and
    // the quotes come on top.
    file.write("[General]\nkestrow_preferences=\"" + QByteArray(10 * 1024 * 1024, 'x') + "\"\n");
  }
  // Loading still hands back a store; the trouble comes out when the entry is read.
  auto store = awaitTask(platform::IniPreferenceStore::loadFile(path));
  PreferencesLocalDataSourceImpl dataSource(store);
  const auto reading = awaitTask(dataSource.getPreferences());
  EXPECT_EQ(reading.preferences, Preferences{});
  ASSERT_EQ(reading.problems.size(), 1u);
  // The beginning and the reason are checked apart, which leaves the words between them free to
  // change.
  EXPECT_EQ(reading.problems[0].rfind("kestrow_preferences could not be read (", 0), 0u)
      << reading.problems[0];
  EXPECT_NE(reading.problems[0].find("too large"), std::string::npos) << reading.problems[0];
}

// Saves the defaults over a flawed entry, then a full set over that, and checks that each save
// replaces the whole entry while its neighbour in the same store keeps its text.
TEST(PreferencesLocalDataSource, SavesEveryMemberCompactlyInItsOwnEntryAndReadsItBack) {
  auto store = std::make_shared<InMemoryPreferenceStore>();
  const std::string settings = R"({"focusDurationMinutes":50})";
  store->entries.insert_or_assign("app_settings", platform::StoredValue::text(settings));
  // The old entry has a bad value and an unknown key. Neither may survive the save: the new text
  // comes from the struct alone and is not merged into what was there.
  store->entries.insert_or_assign(key, platform::StoredValue::text(R"({"bell":{"length":"loud"},"x":1})"));
  PreferencesLocalDataSourceImpl dataSource(store);

  EXPECT_EQ(awaitTask(dataSource.updatePreferences(Preferences{})), Preferences{});
  EXPECT_EQ(
      store->writes,
      std::vector<std::string>{
          R"({"longBreaks":{"enabled":false,"every":4,"minutes":15},"startPhasesMyself":false,)"
          R"("bell":{"builtIn":"transition_bell","file":"","volumePercent":100,"length":"fifteenSeconds"}})"});
  // Saving returns the preferences it was given, so a caller can go on with the result without
  // reading again.
  EXPECT_EQ(awaitTask(dataSource.updatePreferences(allSetValues())), allSetValues());
  EXPECT_EQ(store->writes.back(), allSet);
  EXPECT_EQ(store->get("app_settings"), platform::StoredValue::text(settings))
      << "the settings' entry is left alone";
  const auto reading = awaitTask(dataSource.getPreferences());
  EXPECT_EQ(reading.preferences, allSetValues());
  EXPECT_EQ(reading.problems, std::vector<std::string>{});
}

// A write the store refuses fails as a settings write does, and leaves the entry as it was; the
// repository turns it into a CacheFailure with the same message.
TEST(PreferencesLocalDataSource, AWriteTheStoreRefusesFailsWithTheExactMessageAndKeepsTheEntry) {
  auto store = std::make_shared<InMemoryPreferenceStore>();
  store->entries.insert_or_assign(key, platform::StoredValue::text(allSet));
  // The entry is put in place before writes start to fail, so there is something a refused save
  // could damage.
  store->failWrites = true;
  auto dataSource = std::make_shared<PreferencesLocalDataSourceImpl>(store);
  try {
    awaitTask(dataSource->updatePreferences(Preferences{}));
    // Without this line a save that quietly did nothing would pass, as no exception would mean no
    // check.
    FAIL() << "a refused write was reported as saved";
  } catch (const CacheException& error) {
    EXPECT_EQ(error.message(),
              "Unable to persist preferences: CacheException: Failed to persist preferences");
  }
  EXPECT_EQ(store->get(key), platform::StoredValue::text(allSet));

  // The repository shares the data source and its failing store, so the same refusal is seen one
  // layer up. The type changes from CacheException to CacheFailure, while the message is passed on
  // word for word.
  PreferencesRepositoryImpl repository(dataSource);
  try {
    awaitTask(repository.updatePreferences(Preferences{}));
    FAIL() << "a refused write was reported as saved";
  } catch (const CacheFailure& failure) {
    EXPECT_EQ(failure.message(),
              "Unable to persist preferences: CacheException: Failed to persist preferences");
  }
  // Refusing writes does not stop reads: after two failed saves the repository still gives the
  // values that were there at the start.
  EXPECT_EQ(awaitTask(repository.getPreferences()).preferences, allSetValues());
}

}  // namespace
}  // namespace kestrow
