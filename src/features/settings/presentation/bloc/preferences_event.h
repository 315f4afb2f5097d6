#pragma once

#include <variant>

#include "features/settings/domain/entities/preferences.h"

namespace kestrow {

// Read the stored preferences.
struct PreferencesRequested {
  bool operator==(const PreferencesRequested&) const = default;
};

// Store these preferences, whole.
struct PreferencesUpdated {
  Preferences preferences;
  bool operator==(const PreferencesUpdated&) const = default;
};

using PreferencesEvent = std::variant<PreferencesRequested, PreferencesUpdated>;

}  // namespace kestrow
