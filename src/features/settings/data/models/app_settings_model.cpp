/*
 * Converts the settings record to a JSON object and back. Reading fetches each member through one
 * lookup that treats absent and null alike, then checks its type, so a gap takes the default while
 * a wrong type throws SettingsFormatError. Both directions share the key constants below; changing
 * one leaves values already stored under the old key unread, and their defaults apply instead.
 */
#include "features/settings/data/models/app_settings_model.h"

#include <cstdint>
#include <limits>
#include <string>

namespace kestrow {
namespace {

constexpr const char* focusKey = "focusDurationMinutes";
constexpr const char* breakKey = "breakDurationMinutes";
constexpr const char* soundKey = "soundEnabled";
constexpr const char* notificationsKey = "notificationsEnabled";

// The result points into `json`, so it is valid only while that object lives and stays unchanged.
const AppSettingsModel::Json* member(const AppSettingsModel::Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return nullptr;
  return &*found;
}

std::int64_t durationOr(const AppSettingsModel::Json& json, const char* key, std::int64_t fallback) {
  const auto* value = member(json, key);
  if (value == nullptr) return fallback;
  // The reader keeps non-negative integers as unsigned; take those that fit a signed 64-bit value.
  if (value->is_number_unsigned()) {
    // 9223372036854775807 is the largest value accepted. 9223372036854775808 still parses as
    // unsigned, but the cast would make it negative, so it throws instead.
    const auto unsignedValue = value->get<std::uint64_t>();
    if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(unsignedValue);
    }
    throw SettingsFormatError(std::string(key) + " must be a 64-bit integer, but " + value->dump() +
                              " is too large");
  }
  // Negative numbers from parsed text arrive here and are accepted, as no range is checked. 25.0
  // is a float to the library, so it falls through to the error.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  throw SettingsFormatError(std::string(key) + " must be an integer, not " + value->type_name());
}

bool switchOr(const AppSettingsModel::Json& json, const char* key, bool fallback) {
  const auto* value = member(json, key);
  if (value == nullptr) return fallback;
  if (value->is_boolean()) return value->get<bool>();
  throw SettingsFormatError(std::string(key) + " must be true or false, not " + value->type_name());
}

}  // namespace

const std::shared_ptr<const AppSettingsModel>& AppSettingsModel::defaults() {
  static const auto instance = std::make_shared<const AppSettingsModel>();
  return instance;
}

AppSettingsModel AppSettingsModel::fromEntity(const AppSettings& settings) {
  return AppSettingsModel(settings.fields());
}

AppSettingsModel AppSettingsModel::fromJson(const Json& json) {
  if (!json.is_object()) {
    throw SettingsFormatError(std::string("the settings must be a JSON object, not ") + json.type_name());
  }
  // The defaults come from the initializers of Fields, so {"soundEnabled": false} yields 25, 5,
  // false, true.
  const Fields defaults;
  return AppSettingsModel(Fields{
      .focusDurationMinutes = durationOr(json, focusKey, defaults.focusDurationMinutes),
      .breakDurationMinutes = durationOr(json, breakKey, defaults.breakDurationMinutes),
      .soundEnabled = switchOr(json, soundKey, defaults.soundEnabled),
      .notificationsEnabled = switchOr(json, notificationsKey, defaults.notificationsEnabled),
  });
}

AppSettingsModel::Json AppSettingsModel::toJson() const {
  Json json = Json::object();
  json[focusKey] = focusDurationMinutes();
  json[breakKey] = breakDurationMinutes();
  json[soundKey] = soundEnabled();
  json[notificationsKey] = notificationsEnabled();
  return json;
}

}  // namespace kestrow
