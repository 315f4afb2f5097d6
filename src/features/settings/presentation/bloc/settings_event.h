#pragma once

#include <variant>

#include "features/settings/domain/entities/app_settings.h"

namespace kestrow {

// Load the stored settings.
struct SettingsRequested {
  bool operator==(const SettingsRequested&) const = default;
};

// Store these settings.
struct SettingsUpdated {
  AppSettings settings;
  bool operator==(const SettingsUpdated&) const = default;
};

using SettingsEvent = std::variant<SettingsRequested, SettingsUpdated>;

}  // namespace kestrow
