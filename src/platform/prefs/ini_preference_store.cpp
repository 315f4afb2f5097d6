#include "platform/prefs/ini_preference_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>
#include <variant>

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

// The file a write goes to: `path` itself, or the file its symbolic links lead to.
std::optional<QString> writeTarget(const QString& path) {
  QString current = QFileInfo(path).absoluteFilePath();
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo info(current);
    if (!info.isSymLink()) return current;
    const QString target = info.symLinkTarget();
    if (target.isEmpty()) return std::nullopt;
    current = target;
  }
  return std::nullopt;
}

bool syncFolder(const QString& folder) {
  const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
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
  if (!target) co_return false;

  // Read again, so that whatever else the file gained since start-up is kept.
  auto current = readPreferenceFile(*target);
  if (std::holds_alternative<std::string>(current)) co_return false;
  const QByteArray* contents = std::get_if<QByteArray>(&current);
  const IniText before(contents ? *contents : QByteArray());
  const QByteArray after = before.withValue(qKey, QString::fromStdString(value));

  const QString folder = QFileInfo(*target).absolutePath();
  if (!QDir().mkpath(folder)) co_return false;
  QSaveFile file(*target);
  // Never written in place: the old file stays whole until the new one is complete.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) co_return false;
  if (file.write(after) != after.size() || !file.flush() || fsync(file.handle()) != 0) {
    file.cancelWriting();  // the temporary file goes with `file`; the old one is untouched
    co_return false;
  }
  if (!file.commit()) co_return false;
  syncFolder(folder);
  _text = IniText(after);
  co_return true;
}

int IniPreferenceStore::removeLeftovers(const QString& path, std::chrono::seconds olderThan) {
  // QSettings locks with "<name>.lock"; QSaveFile writes to "<name>.XXXXXX" (six letters or digits).
  std::set<QString> places{QFileInfo(path).absoluteFilePath()};
  if (const auto target = writeTarget(path)) places.insert(*target);
  const auto now = std::chrono::system_clock::now();
  int removed = 0;
  for (const QString& place : places) {
    const QFileInfo info(place);
    const QString name = info.fileName();
    const QDir folder = info.absoluteDir();
    for (const QString& entry :
         folder.entryList({name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
      const QString suffix = entry.mid(name.size() + 1);
      // Six ASCII letters or digits, not all of them small letters: a name that is a word, such
      // as "backup", is never taken for one (a random one is all small letters once in 200).
      bool temporary = suffix.size() == 6 && suffix != suffix.toLower();
      for (const QChar ch : suffix) temporary = temporary && ch.isLetterOrNumber() && ch.unicode() < 0x80;
      if (suffix != QStringLiteral("lock") && !temporary) continue;
      const QByteArray native = QFile::encodeName(folder.filePath(entry));
      struct stat status {};
      // Only a regular file of this user's (never what a symbolic link points at), old enough that
      // no save can still be writing it.
      if (lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid())
        continue;
      const auto modified = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
      if (now - modified < olderThan) continue;
      if (unlink(native.constData()) == 0) ++removed;
    }
  }
  return removed;
}

}  // namespace kestrow::platform
