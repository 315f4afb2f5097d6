#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/notifications/icon_theme.h"

namespace kestrow::platform {
namespace {

// Whether a notification server finds the icon by name decides whether its pixels are sent: each
// place where an installed icon lies, and the places that do not count.
TEST(InstalledIconFile, FindsTheIconWhereverTheDesktopLooksForIt) {
  struct Case {
    const char* what;
    const char* file;  // below the temporary folder; empty for none
    bool found;
  };
  const Case cases[] = {
      {"a user's install", "data-home/icons/hicolor/48x48/apps/io.example.Timer.png", true},
      {"the scalable picture", "data-home/icons/hicolor/scalable/apps/io.example.Timer.svg", true},
      {"the second of the data folders", "usr/share/icons/hicolor/128x128/apps/io.example.Timer.png", true},
      {"the unthemed pixmaps", "usr/share/pixmaps/io.example.Timer.png", true},
      {"the home's own icons", "home/.icons/hicolor/32x32/apps/io.example.Timer.png", true},
      {"nothing installed", "", false},
      {"another program's icon", "data-home/icons/hicolor/48x48/apps/io.example.Other.png", false},
      {"not among the applications", "data-home/icons/hicolor/48x48/actions/io.example.Timer.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    if (*c.file != '\0') {
      const QString path = root.filePath(QString::fromLatin1(c.file));
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
      QFile icon(path);
      ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data-home")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       root.filePath(QStringLiteral("usr/local/share")) + u':' + root.filePath(QStringLiteral("usr/share")));
    const QString found = installedIconFile(QStringLiteral("io.example.Timer"), environment);
    EXPECT_EQ(found.isEmpty(), !c.found) << found.toStdString();
    // A name that is a path is no icon name.
    EXPECT_TRUE(installedIconFile(QStringLiteral("../io.example.Timer"), environment).isEmpty());
  }
}

}  // namespace
}  // namespace kestrow::platform
