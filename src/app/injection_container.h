#pragma once

#include <QCoro/QCoroTask>

#include <string>

#include "platform/locator/service_locator.h"

namespace kestrow {

// The process-wide service registry. Only start-up and the registrations' own factories resolve
// anything from it; everything else is handed what it needs.
inline platform::ServiceLocator& sl = platform::ServiceLocator::instance();

// The one place that picks the desktop's back-ends. Registers what the whole program shares: the
// window manager, the notification facility, the audio player, the preference store (loaded here
// first), the desk's watches, the clock and the timers, and the window, notification and audio
// services over them. A back-end or service registered beforehand (by a test, or a host with its
// own) stays and is the one used.
QCoro::Task<> registerAppServices(platform::ServiceLocator& registry);

// Brings the window forward through the registry's window service without waiting for it, as the
// panel icon, a click on a notification and a second launch ask; a failure is said on stderr,
// since nobody waits for it.
void bringWindowForward(platform::ServiceLocator& registry = sl, std::string activationToken = {});

// Fills `registry`: the shared services, then each feature's own registrations.
QCoro::Task<> initDependencies(platform::ServiceLocator& registry = sl);

}  // namespace kestrow
