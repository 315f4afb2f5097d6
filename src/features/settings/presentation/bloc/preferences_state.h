#pragma once

#include <string>
#include <variant>
#include <vector>

#include "features/settings/domain/entities/preferences.h"

namespace kestrow {

struct PreferencesLoading {
  bool operator==(const PreferencesLoading&) const = default;
};

// The preferences in force, and what was wrong with the stored entry they were read from (each
// bad value, now at its default); nothing once they have been saved whole.
struct PreferencesLoaded {
  Preferences preferences;
  std::vector<std::string> problems;

  bool operator==(const PreferencesLoaded&) const = default;
};

using PreferencesState = std::variant<PreferencesLoading, PreferencesLoaded>;

}  // namespace kestrow
