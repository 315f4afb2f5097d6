#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "features/settings/domain/entities/preferences.h"
#include "features/settings/domain/entities/preferences_reading.h"
#include "platform/prefs/preference_store.h"

namespace kestrow {

// Kestrow's preferences: one entry of the user's preference store beside the settings', never
// inside it.
class PreferencesLocalDataSource {
 public:
  virtual ~PreferencesLocalDataSource() = default;

  // The stored preferences; the defaults, without a word, when nothing is stored. Never fails:
  // an entry that cannot be read at all gives the defaults with one message saying why, and each
  // bad value its default with a message of its own (PreferencesModel::fromJson).
  virtual QCoro::Task<PreferencesReading> getPreferences() = 0;

  // Stores `preferences` whole and completes with them; fails with CacheException, leaving the
  // stored entry as it was.
  virtual QCoro::Task<Preferences> updatePreferences(Preferences preferences) = 0;
};

class PreferencesLocalDataSourceImpl final : public PreferencesLocalDataSource {
 public:
  // The preferences key of the entry.
  static constexpr const char* preferencesKey = "kestrow_preferences";

  explicit PreferencesLocalDataSourceImpl(std::shared_ptr<platform::PreferenceStore> preferences);

  QCoro::Task<PreferencesReading> getPreferences() override;
  QCoro::Task<Preferences> updatePreferences(Preferences preferences) override;

 private:
  PreferencesReading read() const;

  std::shared_ptr<platform::PreferenceStore> _preferences;
};

}  // namespace kestrow
