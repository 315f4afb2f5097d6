#pragma once

#include <QCoro/QCoroTask>

#include "platform/locator/service_locator.h"

namespace kestrow {

// Registers the preference store (loading it first, unless one is registered already), the
// window, notification and audio services that are not registered yet, and the settings store,
// repository, use cases and state machine.
QCoro::Task<> registerSettingsDependencies(platform::ServiceLocator& registry);

}  // namespace kestrow
