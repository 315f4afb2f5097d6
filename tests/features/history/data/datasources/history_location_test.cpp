/*
 * Checks where the history database goes and how its folders are prepared. One test feeds made-up
 * environments to historyDatabasePath and compares only the resulting text. The other runs
 * prepareHistoryDatabasePath on a real temporary folder and then looks at the permissions on disk,
 * including the case where no folder can be made.
 */
#include "features/history/data/datasources/history_location.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace kestrow {
namespace {

// Starts from an empty environment, so the variables of the machine running the tests cannot
// change a result.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, QString>> values) {
  QProcessEnvironment env;
  for (const auto& [name, value] : values) env.insert(name, value);
  return env;
}

TEST(HistoryLocation, FollowsXdgDataHomeOrFallsBackToLocalShare) {
  const std::pair<QProcessEnvironment, QString> cases[] = {
      {environment({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data/ada/"}}),
       "/data/ada/Kestrow/history.sqlite"},
      {environment({{"HOME", "/home/ada"}}), "/home/ada/.local/share/Kestrow/history.sqlite"},
      {environment({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", ""}}),
       "/home/ada/.local/share/Kestrow/history.sqlite"},
      // A relative value is ignored, as the base directory rules say.
      {environment({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "data"}}),
       "/home/ada/.local/share/Kestrow/history.sqlite"},
  };
  for (const auto& [env, path] : cases) EXPECT_EQ(historyDatabasePath(env), path) << path.toStdString();
}

TEST(HistoryLocation, MakesMissingFoldersPrivateAndLeavesExistingOnesAlone) {
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkdir("data"));
  const QString data = home.filePath("data");
  // The mode given by mkdir depends on the process umask, so it is set outright before being
  // compared below.
  ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
  const auto made = prepareHistoryDatabasePath(environment({{"XDG_DATA_HOME", data + "/deeper"}}));
  ASSERT_TRUE(made.ok()) << made.problem().message;
  EXPECT_EQ(made.value(), data + "/deeper/Kestrow/history.sqlite");
  // A path that cannot be read gives 0, which matches none of the modes expected below, so a
  // missing folder fails the check.
  const auto mode = [](const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0u;
  };
  EXPECT_EQ(mode(data), 0755u);
  EXPECT_EQ(mode(data + "/deeper"), 0700u);
  EXPECT_EQ(mode(data + "/deeper/Kestrow"), 0700u);
  EXPECT_FALSE(QFileInfo::exists(made.value()));  // the file is the database's to make

  // A plain file stands where the data folder should be, so nothing can be created beneath it,
  // even by root.
  QFile blocker(home.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const auto blocked = prepareHistoryDatabasePath(environment({{"XDG_DATA_HOME", home.filePath("file")}}));
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.problem().kind, HistoryProblem::Kind::unavailable);
}

}  // namespace
}  // namespace kestrow
