/*
 * Passes settings between the domain and the local data source, and turns the storage layer's
 * CacheException into the domain's CacheFailure. Saving first wraps the plain record in its stored
 * form, which is also the object the caller gets back.
 */
#include "features/settings/data/repositories/settings_repository_impl.h"

#include <optional>
#include <string>

#include "core/error/exceptions.h"
#include "core/error/failures.h"

namespace kestrow {

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDataSource> localDataSource)
    : _localDataSource(std::move(localDataSource)) {}

QCoro::Task<std::shared_ptr<const AppSettings>> SettingsRepositoryImpl::getSettings() {
  // The message is copied out because `error` ends with its handler, and the new exception is
  // thrown after that.
  std::optional<std::string> cacheMessage;
  try {
    co_return co_await _localDataSource->getSettings();
  } catch (const CacheException& error) {
    cacheMessage = error.message();
  }
  throw CacheFailure(*cacheMessage);
}

QCoro::Task<std::shared_ptr<const AppSettings>> SettingsRepositoryImpl::updateSettings(AppSettings settings) {
  auto model = std::make_shared<const AppSettingsModel>(AppSettingsModel::fromEntity(settings));
  std::optional<std::string> cacheMessage;
  try {
    co_return co_await _localDataSource->updateSettings(std::move(model));
  } catch (const CacheException& error) {
    cacheMessage = error.message();
  }
  throw CacheFailure(*cacheMessage);
}

}  // namespace kestrow
