#pragma once

#include "platform/locator/service_locator.h"

namespace kestrow {

// Registers the history: the SQLite file under the user's data folder, opened when first asked
// for. Unguarded: a second call on the same registry fails.
void registerHistoryDependencies(platform::ServiceLocator& registry);

}  // namespace kestrow
