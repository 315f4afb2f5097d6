/*
 * Searches the icon folders on disk for a file with the given name and returns the path of the
 * first hit, or an empty string. The user's own folders come before the system's, and every
 * hicolor folder is tried before any pixmaps folder. Only existence is checked; the image is not
 * opened.
 */
#include "platform/notifications/icon_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kestrow::platform {

QString installedIconFile(const QString& name, const QProcessEnvironment& environment) {
  // A name with a slash is a path, not a name any theme could hold.
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  const QString home = environment.value(QStringLiteral("HOME"));
  QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
  // An empty variable counts as unset. Without HOME as well, the user's folders are left out
  // rather than becoming paths under "/".
  if (dataHome.isEmpty() && !home.isEmpty()) dataHome = home + QStringLiteral("/.local/share");
  QString dataDirs = environment.value(QStringLiteral("XDG_DATA_DIRS"));
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");

  QStringList themeRoots;
  if (!home.isEmpty()) themeRoots << home + QStringLiteral("/.icons");
  QStringList dataFolders;
  if (!dataHome.isEmpty()) dataFolders << dataHome;
  dataFolders << dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString& folder : dataFolders) themeRoots << folder + QStringLiteral("/icons");

  const QStringList files{name + QStringLiteral(".png"), name + QStringLiteral(".svg"), name + QStringLiteral(".xpm")};
  for (const QString& root : themeRoots) {
    // Each size folder of the theme: 48x48/apps, scalable/apps, and the like.
    const QDir theme(root + QStringLiteral("/hicolor"));
    // Entries come sorted by name, not by size: 128x128 is tried before 48x48. A missing theme
    // folder gives an empty list.
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      for (const QString& file : files) {
        const QFileInfo icon(theme.filePath(size + QStringLiteral("/apps/") + file));
        if (icon.isFile()) return icon.filePath();
      }
    }
  }
  for (const QString& folder : dataFolders) {
    for (const QString& file : files) {
      const QFileInfo icon(folder + QStringLiteral("/pixmaps/") + file);
      if (icon.isFile()) return icon.filePath();
    }
  }
  return {};
}

}  // namespace kestrow::platform
