#pragma once

#include <QCoro/QCoroTask>

#include "platform/locator/service_locator.h"

namespace kestrow {

// The process-wide service registry. Only start-up and the registrations' own factories resolve
// anything from it; everything else is handed what it needs.
inline platform::ServiceLocator& sl = platform::ServiceLocator::instance();

// Fills `registry`: the settings registrations first (which load the preferences), then the
// timer's.
QCoro::Task<> initDependencies(platform::ServiceLocator& registry = sl);

}  // namespace kestrow
