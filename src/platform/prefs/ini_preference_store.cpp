#include "platform/prefs/ini_preference_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <variant>

#include "platform/support/own_file.h"
#include "platform/support/small_file.h"

namespace kestrow::platform {
namespace {

std::string nameOf(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

using FileRead = std::variant<QByteArray, NoFile, std::string>;  // contents, none, or the problem

// Reads the preference file without ever blocking.
FileRead readPreferenceFile(const QString& path) {
  auto read = readSmallFile(QFile::encodeName(path).toStdString(), IniPreferenceStore::maximumFileBytes,
                            "preferences");
  if (auto* contents = std::get_if<std::string>(&read)) return QByteArray::fromStdString(*contents);
  if (auto* problem = std::get_if<FileProblem>(&read)) return std::move(problem->message);
  return NoFile{};
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Where a save of `path` goes: the file itself, or, through the user's own symbolic links (as a
// set of dotfiles has them), the file they lead to, which must exist. A link of someone else's, a
// link to nothing and a loop of links are refused, with the reason.
std::variant<QString, std::string> writeTarget(const QString& path) {
  QString current = QFileInfo(path).absoluteFilePath();
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (lstat(native(current).constData(), &status) != 0) {
      if (hops == 0 || errno != ENOENT) return current;  // the write says what is wrong
      return nameOf(path) + " is a symbolic link to " + nameOf(current) +
             ", which does not exist; Kestrow makes no file through a link";
    }
    if (!S_ISLNK(status.st_mode)) return current;
    if (status.st_uid != geteuid() && status.st_uid != 0) {
      return nameOf(current) + " is a symbolic link of another user's (uid " + std::to_string(status.st_uid) +
             "), which Kestrow does not follow";
    }
    const QString target = QFileInfo(current).symLinkTarget();
    if (target.isEmpty()) return nameOf(current) + " is a symbolic link that cannot be read";
    current = target;
  }
  return nameOf(path) + " cannot be written: its symbolic links go round in a loop";
}

// Whether the file `entry` in `folder` is the lock file QSettings left when Kestrow kept its
// preferences through it and a save was cut short: QLockFile writes the process id and then the
// program's name on the lines of a small file.
bool isKestrowsOldLock(const WritableFolder& folder, const std::string& entry) {
  const int fd =
      openat(folder.fd(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  char text[256] = {};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  const QList<QByteArray> lines = QByteArray(text, got).split('\n');
  if (lines.size() < 3 || lines[0].isEmpty()) return false;
  bool isNumber = false;
  lines[0].toLongLong(&isNumber);
  return isNumber && (lines[1] == "kestrow" || lines[1] == "Kestrow");
}

}  // namespace

QCoro::Task<std::shared_ptr<IniPreferenceStore>> IniPreferenceStore::load() {
  // Named as on every Linux desktop ($XDG_CONFIG_HOME/Kestrow/Kestrow.conf), in the place and
  // format QSettings would use for this organisation and application.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const QString path = folder + QStringLiteral("/Kestrow/Kestrow.conf");
  removeLeftovers(path);
  co_return co_await loadFile(path);
}

QCoro::Task<std::shared_ptr<IniPreferenceStore>> IniPreferenceStore::loadFile(QString path) {
  co_return std::make_shared<IniPreferenceStore>(std::move(path));
}

IniPreferenceStore::IniPreferenceStore(QString path) : _path(std::move(path)), _text(QByteArray()) {
  auto read = readPreferenceFile(_path);
  if (auto* contents = std::get_if<QByteArray>(&read)) {
    _text = IniText(std::move(*contents));
  } else if (auto* problem = std::get_if<std::string>(&read)) {
    _problem = std::move(*problem);
  }
}

std::optional<StoredValue> IniPreferenceStore::get(const std::string& key) const {
  if (_problem) throw PreferenceStoreError(*_problem);
  const auto raw = _text.rawValue(QString::fromStdString(key));
  if (!raw) return std::nullopt;
  if (raw->size() > maximumValueBytes) {
    throw PreferenceStoreError("the value of \"" + key + "\" in " + nameOf(_path) +
                               " is too large to be read: " + std::to_string(raw->size()) +
                               " bytes, more than " + std::to_string(maximumValueBytes));
  }
  return decodeIniValue(*raw);
}

QCoro::Task<bool> IniPreferenceStore::setString(const std::string& key, std::string value) {
  const QString qKey = QString::fromStdString(key);
  // A file that could not be read is never replaced: what it holds would be lost.
  if (_problem || !isPlainIniKey(qKey)) co_return false;
  const auto target = writeTarget(_path);
  if (const auto* refused = std::get_if<std::string>(&target)) co_return _failed(*refused);
  const QString& file = std::get<QString>(target);

  // Read again, so that whatever else the file gained since start-up is kept.
  auto current = readPreferenceFile(file);
  if (const auto* problem = std::get_if<std::string>(&current)) co_return _failed(*problem);
  const QByteArray* contents = std::get_if<QByteArray>(&current);
  const IniText before(contents ? *contents : QByteArray());
  const QByteArray after = before.withValue(qKey, QString::fromStdString(value));

  // Only the file's own folder is made: one a link leads to is there already.
  const auto problem = replaceFile(
      native(file).toStdString(), std::string_view(after.constData(), after.size()),
      {.mode = 0600, .keepPermissions = true, .makeFolders = file == QFileInfo(_path).absoluteFilePath()});
  if (problem) co_return _failed(problem->message);
  _writeProblem.reset();
  _text = IniText(after);
  co_return true;
}

bool IniPreferenceStore::_failed(const std::string& problem) {
  // Each reason is said once, not at every save it stops, until a save works again; the settings
  // page says that the save failed.
  if (_writeProblem != problem)
    std::fprintf(stderr, "kestrow: the preferences are not saved: %s\n", problem.c_str());
  _writeProblem = problem;
  return false;
}

int IniPreferenceStore::removeLeftovers(const QString& path, std::chrono::seconds olderThan) {
  // Only in the file's own folder, never beside the file a symbolic link leads to: that folder is
  // someone else's business.
  const QFileInfo info(QFileInfo(path).absoluteFilePath());
  auto opening = openFolderForWriting(native(info.absolutePath()).toStdString(), false);
  const auto* folder = std::get_if<WritableFolder>(&opening);
  if (folder == nullptr) return 0;
  const std::string name = native(info.fileName()).toStdString();
  int removed = removeTemporaryFiles(*folder, name, olderThan);

  // The one file an earlier Kestrow made under another name that can still be told for its own.
  const std::string lock = name + ".lock";
  struct stat status {};
  if (fstatat(folder->fd(), lock.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid() || status.st_size > 1024) {
    return removed;
  }
  const auto modified = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
  if (std::chrono::system_clock::now() - modified < olderThan || !isKestrowsOldLock(*folder, lock))
    return removed;
  if (unlinkat(folder->fd(), lock.c_str(), 0) == 0) ++removed;
  return removed;
}

}  // namespace kestrow::platform
