/*
 * Checks how settings travel between AppSettingsModel and the single JSON text stored under
 * "app_settings". Reading is tested against real preference files, so that odd file contents pass
 * through the same loading as in use, and against randomly mangled text in an in-memory store.
 * Saving is tested for its exact text, for refused writes, for overlapping writes and for a folder
 * that cannot be written. Throughout, a failure must surface as a CacheException with a fixed
 * prefix, and a failed save must leave the earlier entry as it was.
 */
#include "features/settings/data/datasources/settings_local_datasource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "core/error/exceptions.h"
#include "platform/prefs/ini_preference_store.h"
#include "support/await_task.h"
#include "support/in_memory_preference_store.h"

namespace kestrow {
namespace {

using testing::awaitTask;
using testing::InMemoryPreferenceStore;
using Fields = AppSettings::Fields;

// Serves both as the exact text a save of the defaults must produce and as a valid entry to start
// from.
constexpr const char* compactDefaults =
    R"({"focusDurationMinutes":25,"breakDurationMinutes":5,"soundEnabled":true,"notificationsEnabled":true})";

// Stands for the shared defaults object itself, which is compared by pointer. An expected Fields
// is compared by value.
struct Defaults {};
struct ReadError {
  const char* says = "";  // a part of the message
};
using Outcome = std::variant<Defaults, Fields, ReadError>;

// A preference file on disk holding one entry, written either through QSettings (a text value) or
// byte for byte (for what QSettings would never write itself).
struct StoredFile {
  // Must stay ahead of `path`, which is built from it. The folder and the file in it are deleted
  // when the object goes away.
  QTemporaryDir dir;
  QString path = dir.filePath("Kestrow.conf");

  void writeText(const std::string& value) {
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue("app_settings", QString::fromStdString(value));
    // Forces the value out to disk, so that the status is known and the bytes can be read straight
    // afterwards.
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
  }
  void writeBytes(const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The marker for a missing file lets a comparison notice when reading creates one.
  QByteArray bytes() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
  }
};

// Brackets that are opened and never closed; at a great depth they would exhaust the stack of a
// decoder that recurses without a limit.
std::string nested(std::size_t depth) { return std::string(depth, '['); }

// An entry of about `bytes` bytes, whose one unclosed string ends the text when `closed` is false.
std::string largeEntry(std::size_t bytes, bool closed = true) {
  // The fixed text before the padding takes 38 characters and the closing quote and brace 2, so a
  // closed entry has exactly `bytes` bytes and an unclosed one 2 fewer. `bytes` must be at least
  // 40, or the unsigned subtraction wraps around.
  return R"({"focusDurationMinutes":50,"padding":")" + std::string(bytes - 40, 'x') + (closed ? R"("})" : "");
}

struct Case {
  const char* name;
  std::optional<std::string> text;       // written as a text value; nullopt: no entry at all
  std::optional<QByteArray> rawFile;     // written byte for byte instead
  Outcome expected;
};

// Every stored entry gives the defaults, a record, or a CacheException with the read prefix, and
// reading never changes the file.
TEST(SettingsLocalDataSource, ReadsEveryStoredEntryOrFailsClearly) {
  // A missing or empty entry gives the shared defaults, while an object with absent or null
  // members gives a record built from Fields{}. Durations must be written as integers: 25.0 and
  // 2.5e1 are refused although both equal 25, and 9223372036854775808 is one more than 64 signed
  // bits hold. Bytes that are not UTF-8 are tolerated inside a JSON string but not outside one.
  // Unquoted commas make QSettings read a list, which is no text.
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt, Defaults{}},
      {"empty text", "", std::nullopt, Defaults{}},
      {"empty object", "{}", std::nullopt, Fields{}},
      {"focus only", R"({"focusDurationMinutes":50})", std::nullopt, Fields{.focusDurationMinutes = 50}},
      {"all null",
       R"({"focusDurationMinutes":null,"breakDurationMinutes":null,"soundEnabled":null,"notificationsEnabled":null})",
       std::nullopt, Fields{}},
      {"all set", R"({"focusDurationMinutes":40,"breakDurationMinutes":0,"soundEnabled":false,"notificationsEnabled":false})",
       std::nullopt, Fields{40, 0, false, false}},
      {"extra members ignored", R"({"theme":"light","breakDurationMinutes":10,"x":[1,{}]})", std::nullopt,
       Fields{.breakDurationMinutes = 10}},
      {"extremes kept", R"({"focusDurationMinutes":-9223372036854775808,"breakDurationMinutes":9223372036854775807})",
       std::nullopt, Fields{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}},
      {"zero and negative", R"({"focusDurationMinutes":0,"breakDurationMinutes":-3})", std::nullopt, Fields{0, -3}},
      {"string duration", R"({"focusDurationMinutes":"50"})", std::nullopt, ReadError{}},
      {"fraction", R"({"focusDurationMinutes":25.0})", std::nullopt, ReadError{}},
      {"exponent", R"({"breakDurationMinutes":2.5e1})", std::nullopt, ReadError{}},
      {"above 64 bits", R"({"focusDurationMinutes":9223372036854775808})", std::nullopt, ReadError{}},
      {"far above 64 bits", R"({"focusDurationMinutes":123456789012345678901234567890})", std::nullopt, ReadError{}},
      {"boolean duration", R"({"focusDurationMinutes":true})", std::nullopt, ReadError{}},
      {"number switch", R"({"soundEnabled":1})", std::nullopt, ReadError{}},
      {"string switch", R"({"notificationsEnabled":"true"})", std::nullopt, ReadError{}},
      {"array", "[]", std::nullopt, ReadError{}},
      {"number", "42", std::nullopt, ReadError{}},
      {"null", "null", std::nullopt, ReadError{}},
      {"bare string", R"("settings")", std::nullopt, ReadError{}},
      {"true", "true", std::nullopt, ReadError{}},
      {"truncated", R"({"focusDurationMinutes":5)", std::nullopt, ReadError{}},
      {"not JSON", "focus=25", std::nullopt, ReadError{}},
      {"trailing garbage", R"({} {})", std::nullopt, ReadError{}},
      {"deeply nested", nested(100'000), std::nullopt, ReadError{}},
      {"the largest entry read", largeEntry(1000 * 1000), std::nullopt, Fields{.focusDurationMinutes = 50}},
      {"an entry too large to read", largeEntry(10 * 1024 * 1024), std::nullopt, ReadError{"too large"}},
      {"a damaged entry is quoted in part", largeEntry(1000 * 1000, false), std::nullopt, ReadError{"xxx\u2026'"}},
      {"invalid UTF-8", std::nullopt,
       QByteArray("[General]\napp_settings=\"{\\\"focusDurationMinutes\\\":\xff\xfe}\"\n"), ReadError{}},
      {"invalid UTF-8 in a string", std::nullopt,
       QByteArray("[General]\napp_settings=\"{\\\"x\\\":\\\"\xc3\x28\\\"}\"\n"), Fields{}},
      {"a list, not a text", std::nullopt, QByteArray("[General]\napp_settings=25, 5, true\n"), ReadError{}},
      {"a number of bytes, not a text", std::nullopt,
       QByteArray("[General]\napp_settings=@ByteArray(abc)\n"), ReadError{}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoredFile file;
    // The "absent" case sets neither source, so no file exists when the store is loaded.
    if (c.text) file.writeText(*c.text);
    if (c.rawFile) file.writeBytes(*c.rawFile);
    const QByteArray before = file.bytes();

    auto store = awaitTask(platform::IniPreferenceStore::loadFile(file.path));
    SettingsLocalDataSourceImpl dataSource(store);
    try {
      const auto model = awaitTask(dataSource.getSettings());
      ASSERT_NE(model, nullptr);
      // Comparing the pointers proves that the one shared object came back, not merely an equal
      // copy.
      if (std::holds_alternative<Defaults>(c.expected)) {
        EXPECT_EQ(model, AppSettingsModel::defaults()) << "not the shared defaults";
      } else if (const auto* fields = std::get_if<Fields>(&c.expected)) {
        EXPECT_EQ(*model, AppSettingsModel(*fields)) << model->toString();
      } else {
        ADD_FAILURE() << "read " << model->toString() << " where an error was due";
      }
    } catch (const CacheException& error) {
      // A null pointer here means that the entry should have been readable, so the exception
      // itself is the failure.
      const auto* expected = std::get_if<ReadError>(&c.expected);
      ASSERT_NE(expected, nullptr) << error.what();
      // Finding the prefix at position 0 means the message starts with it.
      EXPECT_EQ(error.message().rfind("Unable to read settings: ", 0), 0u) << error.message();
      // An empty `says` is found in every message, so those cases check only the prefix and the
      // length.
      EXPECT_NE(error.message().find(expected->says), std::string::npos) << error.message();
      EXPECT_LT(error.message().size(), 500u) << "an error quotes only the start of what was stored";
    }
    // Placed after the try block so that it also covers the reads that ended in an exception.
    EXPECT_EQ(file.bytes(), before) << "reading changed the stored file";
  }
}

TEST(SettingsLocalDataSource, SavesTheFourMembersCompactlyAndInOrder) {
  auto preferences = std::make_shared<InMemoryPreferenceStore>();
  // The stored entry has an extra member, "theme". The save below must write the four known
  // members alone and not carry it over.
  preferences->entries.insert_or_assign(
      "app_settings", platform::StoredValue::text(R"({"theme":"light","soundEnabled":false})"));
  SettingsLocalDataSourceImpl dataSource(preferences);

  const auto read = awaitTask(dataSource.getSettings());
  EXPECT_FALSE(read->soundEnabled());
  const auto saved = awaitTask(dataSource.updateSettings(AppSettingsModel::defaults()));
  EXPECT_EQ(saved, AppSettingsModel::defaults()) << "a save completes with the very object given";
  // Comparing the whole list also shows that the read before the save wrote nothing.
  EXPECT_EQ(preferences->writes, std::vector<std::string>{compactDefaults});

  const auto extreme = std::make_shared<const AppSettingsModel>(
      Fields{std::numeric_limits<std::int64_t>::min(), -1, false, true});
  awaitTask(dataSource.updateSettings(extreme));
  EXPECT_EQ(preferences->writes.back(),
            R"({"focusDurationMinutes":-9223372036854775808,"breakDurationMinutes":-1,"soundEnabled":false,"notificationsEnabled":true})");
  // Compared by value, since the read decodes the text into a model of its own.
  EXPECT_EQ(*awaitTask(dataSource.getSettings()), *extreme) << "what is written reads back the same";
}

TEST(SettingsLocalDataSource, AWriteTheStoreRefusesFailsWithTheExactMessage) {
  auto preferences = std::make_shared<InMemoryPreferenceStore>();
  preferences->failWrites = true;
  SettingsLocalDataSourceImpl dataSource(preferences);
  try {
    awaitTask(dataSource.updateSettings(AppSettingsModel::defaults()));
    FAIL() << "a refused write was reported as saved";
  } catch (const CacheException& error) {
    // The inner exception's full text, with its type name, becomes part of the outer message. That
    // is why "CacheException:" appears once in message() and twice in what().
    EXPECT_EQ(error.message(), "Unable to persist settings: CacheException: Failed to persist settings");
    EXPECT_STREQ(error.what(), "CacheException: Unable to persist settings: CacheException: Failed to persist settings");
  }
}

// Two saves in flight both complete; the entry holds the text of the one that completed last.
TEST(SettingsLocalDataSource, OverlappingSavesEndWithTheLastCompleted) {
  auto preferences = std::make_shared<InMemoryPreferenceStore>();
  testing::Gate gate;
  // Holds every write at the gate, so both saves are under way before either can finish.
  preferences->holdWritesAt = &gate;
  SettingsLocalDataSourceImpl dataSource(preferences);

  auto first = dataSource.updateSettings(std::make_shared<const AppSettingsModel>(Fields{.focusDurationMinutes = 30}));
  auto second = dataSource.updateSettings(std::make_shared<const AppSettingsModel>(Fields{.focusDurationMinutes = 45}));
  // Neither task has been awaited yet, so this also shows that a save starts when it is called.
  EXPECT_EQ(gate.waiting(), 2u);
  gate.open();
  EXPECT_EQ(awaitTask(std::move(first))->focusDurationMinutes(), 30);
  EXPECT_EQ(awaitTask(std::move(second))->focusDurationMinutes(), 45);
  EXPECT_EQ(awaitTask(dataSource.getSettings())->focusDurationMinutes(), 45);
}

// Makes a folder unwritable, also for root (which ignores permission bits) where the file system
// supports the immutable attribute.
class ReadOnlyFolder {
 public:
  // Without write permission on the folder, an ordinary user cannot create, rename or remove files
  // in it, but can still read those inside.
  explicit ReadOnlyFolder(QString path) : _path(std::move(path)) {
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::ExeOwner);
    if (geteuid() == 0) {
      _immutable = std::system(("chattr +i '" + _path.toStdString() + "' 2>/dev/null").c_str()) == 0;
    }
  }
  // The immutable attribute has to go first, because it blocks permission changes too. Both must
  // be undone before the temporary folder can be deleted.
  ~ReadOnlyFolder() {
    if (_immutable) [[maybe_unused]] int ignored = std::system(("chattr -i '" + _path.toStdString() + "'").c_str());
    QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // False only for root on a file system that refused the attribute; a test relying on the folder
  // being read-only would then prove nothing.
  bool effective() const { return geteuid() != 0 || _immutable; }

 private:
  QString _path;
  bool _immutable = false;
};

TEST(SettingsLocalDataSource, AReadOnlyFolderFailsTheSaveAndKeepsThePreviousEntry) {
  StoredFile file;
  file.writeText(compactDefaults);
  const QByteArray before = file.bytes();
  // Loaded while the folder is still writable, so only the save meets the restriction.
  auto store = awaitTask(platform::IniPreferenceStore::loadFile(file.path));
  SettingsLocalDataSourceImpl dataSource(store);

  // Declared after `file`, so it is destroyed first and the folder is writable again when its
  // removal begins. This holds for the skip below as well.
  ReadOnlyFolder readOnly(file.dir.path());
  if (!readOnly.effective()) GTEST_SKIP() << "cannot make a folder read-only for root on this file system";
  try {
    awaitTask(dataSource.updateSettings(std::make_shared<const AppSettingsModel>(Fields{.focusDurationMinutes = 90})));
    FAIL() << "the save into a read-only folder was reported as done";
  } catch (const CacheException& error) {
    EXPECT_EQ(error.message(), "Unable to persist settings: CacheException: Failed to persist settings");
  }
  EXPECT_EQ(file.bytes(), before);
}

// Valid entries mangled at random, thousands of times, from a fixed seed so any failure can be
// replayed: every read gives a record or the read error, nothing else.
TEST(SettingsLocalDataSource, RandomlyMangledEntriesNeverEscapeAsAnythingElse) {
  const std::string seeds[] = {
      compactDefaults,
      R"({"focusDurationMinutes":-9223372036854775808,"breakDurationMinutes":60,"soundEnabled":null,"x":[1,2,{"y":"z"}]})",
      R"({"breakDurationMinutes":0,"notificationsEnabled":false})",
  };
  const std::string fragments[] = {"[", "]", "{", "}", "\"", ":", ",", "null", "true", "1e400", "-", "0",
                                   "\\u0000", "\\ud800", "\xff", "\xc3", "9223372036854775808", "[[[[[[", " "};
  // The standard fixes the sequence of this generator for a given seed. Taking remainders instead
  // of using library distributions, whose results may differ between implementations, keeps the
  // choices repeatable.
  std::mt19937_64 random(20261215);
  auto preferences = std::make_shared<InMemoryPreferenceStore>();
  SettingsLocalDataSourceImpl dataSource(preferences);
  int records = 0;
  int errors = 0;
  for (int round = 0; round < 5'000; ++round) {
    std::string text = seeds[random() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // An empty text has no position to pick, and a remainder by zero must be avoided. Position 0
      // is still valid for the insert, erase and resize below.
      const std::size_t at = text.empty() ? 0 : random() % text.size();
      switch (random() % 4) {
        case 0:
          if (!text.empty()) text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          text.insert(at, fragments[random() % std::size(fragments)]);
          break;
        case 2:
          // A count reaching past the end is cut to what is left.
          text.erase(at, 1 + random() % 8);
          break;
        default:
          // Cuts the text off at `at`. At 0 it becomes empty, which reads as the defaults and
          // counts as a record.
          text.resize(at);
          break;
      }
    }
    preferences->entries.insert_or_assign("app_settings", platform::StoredValue::text(text));
    try {
      ASSERT_NE(awaitTask(dataSource.getSettings()), nullptr);
      ++records;
    } catch (const CacheException& error) {
      // Any other exception type is not caught here and fails the test.
      ASSERT_EQ(error.message().rfind("Unable to read settings: ", 0), 0u) << error.message();
      ++errors;
    }
  }
  // Both outcomes occur, so the mangling reaches the decoder and the type checks.
  EXPECT_GT(records, 0);
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace kestrow
