/*
 * Passes preference reads and saves on to the local data source. Reads go through untouched; only
 * a save has its storage exception translated, and any other exception leaves as it came.
 */
#include "features/settings/data/repositories/preferences_repository_impl.h"

#include <optional>
#include <string>

#include "core/error/exceptions.h"
#include "core/error/failures.h"

namespace kestrow {

PreferencesRepositoryImpl::PreferencesRepositoryImpl(
    std::shared_ptr<PreferencesLocalDataSource> localDataSource)
    : _localDataSource(std::move(localDataSource)) {}

QCoro::Task<PreferencesReading> PreferencesRepositoryImpl::getPreferences() {
  co_return co_await _localDataSource->getPreferences();
}

QCoro::Task<Preferences> PreferencesRepositoryImpl::updatePreferences(Preferences preferences) {
  // Copied out because `error` ends with its handler. Success returns inside the try and other
  // exceptions escape it, so the throw below always finds a message.
  std::optional<std::string> cacheMessage;
  try {
    co_return co_await _localDataSource->updatePreferences(std::move(preferences));
  } catch (const CacheException& error) {
    cacheMessage = error.message();
  }
  throw CacheFailure(*cacheMessage);
}

}  // namespace kestrow
