#pragma once

#include <functional>

#include "features/settings/domain/entities/preferences.h"
#include "platform/state/subscription.h"

namespace kestrow {

// Kestrow's preferences as the other features read them, without reaching into the preferences'
// own screens or store.
class PreferencesInForce {
 public:
  virtual ~PreferencesInForce() = default;

  // The preferences in force: the defaults until they are loaded, or when they cannot be read.
  virtual const Preferences& preferencesInForce() const = 0;
  // Calls `changed` whenever the preferences in force change, for as long as the returned
  // subscription is kept.
  [[nodiscard]] virtual platform::Subscription watchPreferences(std::function<void()> changed) = 0;
};

}  // namespace kestrow
