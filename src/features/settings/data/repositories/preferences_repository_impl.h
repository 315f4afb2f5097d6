#pragma once

#include <memory>

#include "features/settings/data/datasources/preferences_local_datasource.h"
#include "features/settings/domain/repositories/preferences_repository.h"

namespace kestrow {

class PreferencesRepositoryImpl final : public PreferencesRepository {
 public:
  explicit PreferencesRepositoryImpl(std::shared_ptr<PreferencesLocalDataSource> localDataSource);

  QCoro::Task<PreferencesReading> getPreferences() override;
  // A CacheException becomes a CacheFailure with the same message, as for the settings.
  QCoro::Task<Preferences> updatePreferences(Preferences preferences) override;

 private:
  std::shared_ptr<PreferencesLocalDataSource> _localDataSource;
};

}  // namespace kestrow
