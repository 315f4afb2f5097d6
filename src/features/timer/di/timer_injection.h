#pragma once

#include "platform/locator/service_locator.h"

namespace kestrow {

// Registers the timer's storage, its two use cases and its state machine, which is made over the
// registered notification and audio services, clock and timers. Nothing is resolved here.
// Unguarded: a second call on the same registry fails.
void registerTimerDependencies(platform::ServiceLocator& registry);

}  // namespace kestrow
