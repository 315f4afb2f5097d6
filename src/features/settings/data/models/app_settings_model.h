#pragma once

#include <nlohmann/json.hpp>

#include <memory>

#include "features/settings/domain/entities/app_settings.h"

namespace kestrow {

// The stored form of the settings: the same four fields, and their JSON object. Never equal to a
// plain AppSettings, even with the same values.
class AppSettingsModel final : public AppSettings {
 public:
  using Json = nlohmann::ordered_json;

  using AppSettings::AppSettings;

  // The one shared record of the four defaults, used wherever nothing is stored.
  static const std::shared_ptr<const AppSettingsModel>& defaults();

  static AppSettingsModel fromEntity(const AppSettings& settings);

  // Builds the record member by member: a missing or null member takes its default; a duration
  // must be a JSON integer that fits 64 bits and a switch true or false, otherwise
  // SettingsFormatError. `json` must be an object.
  static AppSettingsModel fromJson(const Json& json);

  // The four members, in the order they are stored.
  Json toJson() const;

 protected:
  std::string typeLabel() const override { return "AppSettingsModel"; }
};

// A stored entry that is not the settings object. `what()` says which member is wrong and how.
class SettingsFormatError final : public std::runtime_error {
 public:
  explicit SettingsFormatError(const std::string& detail)
      : std::runtime_error("SettingsFormatError: " + detail) {}
};

}  // namespace kestrow
