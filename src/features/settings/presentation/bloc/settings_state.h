#pragma once

#include <memory>
#include <string>
#include <variant>

#include "features/settings/domain/entities/app_settings.h"

namespace kestrow {

struct SettingsLoading {
  bool operator==(const SettingsLoading&) const = default;
};

// The settings as stored. The record is shared and keeps its concrete type, so loaded states
// compare by the record's own equality: the stored form never equals a plain record.
struct SettingsLoaded {
  std::shared_ptr<const AppSettings> settings;

  bool operator==(const SettingsLoaded& other) const {
    if (settings == other.settings) return true;
    return settings && other.settings && *settings == *other.settings;
  }
};

struct SettingsError {
  std::string message;
  bool operator==(const SettingsError&) const = default;
};

using SettingsState = std::variant<SettingsLoading, SettingsLoaded, SettingsError>;

}  // namespace kestrow
