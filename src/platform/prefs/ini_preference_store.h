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
// was, byte for byte; it changes only its own key and keeps every other byte, and writes through a
// symbolic link to the file it names.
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

  // Removes, beside `path`, the lock and temporary files of saves that were cut short (by QSettings'
  // or by this store) once they are older than `olderThan`; never any other file. Returns how many.
  static int removeLeftovers(const QString& path, std::chrono::seconds olderThan = leftoverAge);

 private:
  QString _path;
  IniText _text;
  std::optional<std::string> _problem;
};

}  // namespace kestrow::platform
