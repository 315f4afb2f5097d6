#pragma once

#include <string>
#include <vector>

#include "features/settings/domain/entities/preferences.h"

namespace kestrow {

// The preferences as read from the store: every good value as stored, every missing one at its
// default, and every bad one at its default too, with one message for each bad value that says
// which key it was and what was wrong with it.
struct PreferencesReading {
  Preferences preferences;
  std::vector<std::string> problems;

  bool operator==(const PreferencesReading&) const = default;
};

}  // namespace kestrow
