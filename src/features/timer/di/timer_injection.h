#pragma once

#include "platform/locator/service_locator.h"

namespace kestrow {

// Registers the timer's storage, its two use cases and its state machine. Unguarded: a second
// call on the same registry fails.
void registerTimerDependencies(platform::ServiceLocator& registry);

}  // namespace kestrow
