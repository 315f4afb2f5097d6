#pragma once

#include <memory>

#include "platform/notifications/notification_facility.h"

namespace kestrow::platform {

// The desktop's notification facility as one shared client for the whole run (on Linux the
// freedesktop server on the session bus).
std::shared_ptr<NotificationFacility> sharedNotificationFacility();

}  // namespace kestrow::platform
