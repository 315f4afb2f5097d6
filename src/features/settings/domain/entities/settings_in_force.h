#pragma once

#include <functional>
#include <memory>

#include "features/settings/domain/entities/app_settings.h"
#include "platform/state/subscription.h"

namespace kestrow {

// The settings sessions run with, as the other features read them, without reaching into the
// settings' own screens or state machine.
class SettingsInForce {
 public:
  virtual ~SettingsInForce() = default;

  // The settings in force; none before the first load, or when it failed.
  virtual const std::shared_ptr<const AppSettings>& settingsInForce() const = 0;
  // Calls `changed` whenever the settings (or their loading) change, for as long as the returned
  // subscription is kept.
  [[nodiscard]] virtual platform::Subscription watchSettings(std::function<void()> changed) = 0;
};

}  // namespace kestrow
