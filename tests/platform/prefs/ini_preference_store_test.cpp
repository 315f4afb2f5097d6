#include "platform/prefs/qsettings_preference_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/await_task.h"

namespace kestrow::platform {
namespace {

using testing::awaitTask;

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QSettingsPreferenceStore, WritesReachTheFileAndReadBackAfterALoad) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Kestrow.conf");
  auto store = awaitTask(QSettingsPreferenceStore::loadFile(path));
  EXPECT_EQ(store->get("app_settings"), std::nullopt);

  const std::string text = R"({"focusDurationMinutes":30,"note":"a, b; c = \"d\" é"})";
  EXPECT_TRUE(awaitTask(store->setString("app_settings", text)));
  EXPECT_EQ(store->get("app_settings"), StoredValue::text(text));
  EXPECT_TRUE(contents(path).contains("app_settings="));

  auto reloaded = awaitTask(QSettingsPreferenceStore::loadFile(path));
  EXPECT_EQ(reloaded->get("app_settings"), StoredValue::text(text));
}

TEST(QSettingsPreferenceStore, ValuesThatAreNotTextsAreToldApart) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Kestrow.conf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nlist=25, 5\nplain=25\n");
  file.close();

  auto store = awaitTask(QSettingsPreferenceStore::loadFile(path));
  const auto list = store->get("list");
  ASSERT_TRUE(list.has_value());
  EXPECT_FALSE(list->isText());
  EXPECT_EQ(list->kind(), "QStringList");
  EXPECT_EQ(store->get("plain"), StoredValue::text("25"));
}

TEST(QSettingsPreferenceStore, AFileThatCannotBeWrittenReportsFalse) {
  QTemporaryDir dir;
  // A folder where the file should be: no user's permissions (not even root's) can write it.
  const QString path = dir.filePath("Kestrow.conf");
  ASSERT_TRUE(QDir().mkpath(path));
  auto store = awaitTask(QSettingsPreferenceStore::loadFile(path));
  EXPECT_FALSE(awaitTask(store->setString("app_settings", "{}")));
  EXPECT_EQ(store->get("app_settings"), std::nullopt) << "a failed write is not served as stored";
}

}  // namespace
}  // namespace kestrow::platform
