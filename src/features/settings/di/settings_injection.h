#pragma once

#include "platform/locator/service_locator.h"

namespace kestrow {

// Registers the settings store over the registered preference store, its repository, the two use
// cases and the state machine; and the same for Kestrow's preferences, whose state machine is one
// for the whole run. Nothing is resolved here. Unguarded: a second call on the same
// registry fails.
void registerSettingsDependencies(platform::ServiceLocator& registry);

}  // namespace kestrow
