#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "features/settings/data/models/app_settings_model.h"
#include "platform/prefs/preference_store.h"

namespace kestrow {

// The settings entry in the user's preferences. Fails only with CacheException.
class SettingsLocalDataSource {
 public:
  virtual ~SettingsLocalDataSource() = default;

  // The stored settings, or the shared defaults when nothing is stored.
  virtual QCoro::Task<std::shared_ptr<const AppSettingsModel>> getSettings() = 0;

  // Stores `settings` and completes with that same object.
  virtual QCoro::Task<std::shared_ptr<const AppSettingsModel>> updateSettings(
      std::shared_ptr<const AppSettingsModel> settings) = 0;
};

class SettingsLocalDataSourceImpl final : public SettingsLocalDataSource {
 public:
  // The preferences key of the entry.
  static constexpr const char* settingsKey = "app_settings";

  explicit SettingsLocalDataSourceImpl(std::shared_ptr<platform::PreferenceStore> preferences);

  QCoro::Task<std::shared_ptr<const AppSettingsModel>> getSettings() override;
  QCoro::Task<std::shared_ptr<const AppSettingsModel>> updateSettings(
      std::shared_ptr<const AppSettingsModel> settings) override;

 private:
  std::shared_ptr<const AppSettingsModel> read() const;

  std::shared_ptr<platform::PreferenceStore> _preferences;
};

}  // namespace kestrow
