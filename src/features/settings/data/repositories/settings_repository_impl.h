#pragma once

#include <memory>

#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/domain/repositories/settings_repository.h"

namespace kestrow {

class SettingsRepositoryImpl final : public SettingsRepository {
 public:
  explicit SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDataSource> localDataSource);

  // The store's settings; a CacheException becomes a CacheFailure with the same message, anything
  // else passes unchanged.
  QCoro::Task<std::shared_ptr<const AppSettings>> getSettings() override;
  // Stores a new stored-form record built from `settings` and completes with it.
  QCoro::Task<std::shared_ptr<const AppSettings>> updateSettings(AppSettings settings) override;

 private:
  std::shared_ptr<SettingsLocalDataSource> _localDataSource;
};

}  // namespace kestrow
