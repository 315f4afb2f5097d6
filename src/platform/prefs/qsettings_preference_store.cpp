#include "platform/prefs/qsettings_preference_store.h"

#include <QStandardPaths>

namespace kestrow::platform {

QCoro::Task<std::shared_ptr<QSettingsPreferenceStore>> QSettingsPreferenceStore::load() {
  // The user's INI file is named as on every Linux desktop ($XDG_CONFIG_HOME/Kestrow/Kestrow.conf);
  // QSettings' own user-scope INI name would end in ".ini".
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  co_return co_await loadFile(folder + QStringLiteral("/Kestrow/Kestrow.conf"));
}

QCoro::Task<std::shared_ptr<QSettingsPreferenceStore>> QSettingsPreferenceStore::loadFile(QString path) {
  co_return std::make_shared<QSettingsPreferenceStore>(
      std::make_unique<QSettings>(path, QSettings::IniFormat));
}

QSettingsPreferenceStore::QSettingsPreferenceStore(std::unique_ptr<QSettings> settings)
    : _settings(std::move(settings)) {
  _settings->setAtomicSyncRequired(true);
  for (const auto& key : _settings->allKeys()) _loaded.insert(key, _settings->value(key));
}

std::optional<StoredValue> QSettingsPreferenceStore::get(const std::string& key) const {
  const auto found = _loaded.constFind(QString::fromStdString(key));
  if (found == _loaded.constEnd()) return std::nullopt;
  // An INI value comes back as a text, except a bare comma-separated value (a list) and the
  // @-encoded kinds; those are not texts.
  if (found->typeId() == QMetaType::QString) return StoredValue::text(found->toString().toStdString());
  return StoredValue::other(found->metaType().name() ? found->metaType().name() : "unknown");
}

QCoro::Task<bool> QSettingsPreferenceStore::setString(const std::string& key, std::string value) {
  const auto qKey = QString::fromStdString(key);
  const auto qValue = QString::fromStdString(value);
  _settings->setValue(qKey, qValue);
  _settings->sync();
  const bool written = _settings->status() == QSettings::NoError;
  if (written) _loaded.insert(qKey, qValue);
  co_return written;
}

}  // namespace kestrow::platform
