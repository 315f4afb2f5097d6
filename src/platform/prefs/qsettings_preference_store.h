#pragma once

#include <QSettings>

#include <memory>

#include "platform/prefs/preference_store.h"

namespace kestrow::platform {

// Preferences in an INI file: $XDG_CONFIG_HOME/Kestrow/Kestrow.conf for the user, or any file
// given. Every write is synced at once, atomically (the file is replaced, never half-written).
class QSettingsPreferenceStore final : public PreferenceStore {
 public:
  // Reads the user's preference file.
  static QCoro::Task<std::shared_ptr<QSettingsPreferenceStore>> load();
  // Reads the given INI file (for tests and tools).
  static QCoro::Task<std::shared_ptr<QSettingsPreferenceStore>> loadFile(QString path);

  explicit QSettingsPreferenceStore(std::unique_ptr<QSettings> settings);

  std::optional<StoredValue> get(const std::string& key) const override;
  QCoro::Task<bool> setString(const std::string& key, std::string value) override;

  // Where the preferences live.
  QString fileName() const { return _settings->fileName(); }

 private:
  std::unique_ptr<QSettings> _settings;
  QVariantMap _loaded;  // the copy reads are served from
};

}  // namespace kestrow::platform
