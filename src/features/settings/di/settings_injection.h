#pragma once

#include "platform/locator/service_locator.h"

namespace kestrow {

// Registers the settings store over the registered preference store, its repository, the two use
// cases and the state machine. Nothing is resolved here. Unguarded: a second call on the same
// registry fails.
void registerSettingsDependencies(platform::ServiceLocator& registry);

}  // namespace kestrow
