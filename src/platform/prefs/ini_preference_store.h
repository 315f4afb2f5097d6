#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/prefs/ini_text.h"
#include "platform/prefs/preference_store.h"

namespace kestrow::platform {

// Preferences in an INI file that QSettings reads alike: $XDG_CONFIG_HOME/Kestrow/Kestrow.conf for
// the user, or any file given.
//
// Reading never waits: anything but a regular file (a FIFO, socket, device or folder) is refused
// before it is opened, and so is a file above `maximumFileBytes`. A write replaces the file only
// once the whole new text is on the disk, so a write that fails at any step leaves the file as it
// was, byte for byte; it changes only its own key and keeps every other byte. The file is 0600
// (one that exists keeps its permissions, without group's or others'), in a folder of 0700 when
// Kestrow makes it; a folder others can write is refused (platform/support/own_file.h).
//
// The user's own symbolic link (a dotfiles set-up) is written through, to the file it names; a
// link of another user's, or one that leads to nothing, is refused and left as it is. Why a save
// failed is said on stderr, once for each reason, until one works again.
class IniPreferenceStore final : public PreferenceStore {
 public:
  static constexpr qint64 maximumFileBytes = 2 * 1024 * 1024;
  // A stored value above this is reported as too large, without being decoded.
  static constexpr qsizetype maximumValueBytes = 1024 * 1024;
  // Files an interrupted save left behind are removed once they are this old.
  static constexpr std::chrono::seconds leftoverAge{60};

  // Reads the user's preference file, after removing what interrupted saves left beside it.
  static QCoro::Task<std::shared_ptr<IniPreferenceStore>> load();
  // Reads the given file (for tests and tools).
  static QCoro::Task<std::shared_ptr<IniPreferenceStore>> loadFile(QString path);

  explicit IniPreferenceStore(QString path);

  // Throws PreferenceStoreError when the file could not be read or the value is too large.
  std::optional<StoredValue> get(const std::string& key) const override;
  // False, with the file untouched, when the file could not be read at start-up or now, the key is
  // not a plain name, or any step of the write fails.
  QCoro::Task<bool> setString(const std::string& key, std::string value) override;

  // Where the preferences live.
  QString fileName() const { return _path; }
  // Why the file could not be read, when it could not.
  const std::optional<std::string>& problem() const { return _problem; }
  // Why the last save failed, until one works again.
  const std::optional<std::string>& writeProblem() const { return _writeProblem; }

  // Removes, in the folder of `path` (never beside the file a link leads to), what saves cut short
  // left there once it is older than `olderThan`: this store's temporary files, known by a name
  // only Kestrow uses, and the lock file QSettings left when it kept Kestrow's preferences, known
  // by what it holds. Never any other file, and only regular files of the user's. Returns how many.
  static int removeLeftovers(const QString& path, std::chrono::seconds olderThan = leftoverAge);

 private:
  bool _failed(const std::string& problem);

  QString _path;
  IniText _text;
  std::optional<std::string> _problem;
  std::optional<std::string> _writeProblem;
};

}  // namespace kestrow::platform
