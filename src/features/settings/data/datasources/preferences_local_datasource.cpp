#include "features/settings/data/datasources/preferences_local_datasource.h"

#include <exception>
#include <string>

#include "core/error/exceptions.h"
#include "features/settings/data/models/preferences_model.h"

namespace kestrow {
namespace {

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "an error that is not a std::exception";
  }
}

// A reading of the defaults alone, with the one reason nothing of the entry could be used.
PreferencesReading defaultsBecause(const std::string& why) {
  return PreferencesReading{
      Preferences{},
      {std::string(PreferencesModel::entryName) + " " + why + "; the defaults are used instead."}};
}

}  // namespace

PreferencesLocalDataSourceImpl::PreferencesLocalDataSourceImpl(
    std::shared_ptr<platform::PreferenceStore> preferences)
    : _preferences(std::move(preferences)) {}

PreferencesReading PreferencesLocalDataSourceImpl::read() const {
  std::optional<platform::StoredValue> stored;
  try {
    stored = _preferences->get(preferencesKey);
  } catch (...) {
    // The store's message names the file and what is wrong with it (too large, unreadable).
    return defaultsBecause("could not be read (" + describe(std::current_exception()) + ")");
  }
  if (stored && !stored->isText()) return defaultsBecause("is a " + stored->kind() + ", not a text");
  if (!stored || stored->asText().empty()) return {};
  // Parsing keeps its own stack of open brackets, so deeply nested input cannot overflow ours.
  const auto json = PreferencesModel::Json::parse(stored->asText(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return defaultsBecause("is not JSON");
  return PreferencesModel::fromJson(json);
}

QCoro::Task<PreferencesReading> PreferencesLocalDataSourceImpl::getPreferences() {
  try {
    co_return read();
  } catch (...) {
    // Nothing of the reading should throw; whatever does still leaves the defaults in force.
    co_return defaultsBecause("could not be read (" + describe(std::current_exception()) + ")");
  }
}

QCoro::Task<Preferences> PreferencesLocalDataSourceImpl::updatePreferences(Preferences preferences) {
  std::exception_ptr error;
  try {
    const std::string text = PreferencesModel::toJson(preferences).dump();
    const bool written = co_await _preferences->setString(preferencesKey, text);
    if (!written) throw CacheException("Failed to persist preferences");
    co_return preferences;
  } catch (...) {
    error = std::current_exception();
  }
  throw CacheException("Unable to persist preferences: " + describe(error));
}

}  // namespace kestrow
