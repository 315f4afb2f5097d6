/*
 * Creates one facility on the first call; the static pointer keeps it alive however many callers
 * let go.
 */
#include "platform/notifications/shared_notification_facility.h"

#include "platform/notifications/freedesktop_notification_facility.h"

namespace kestrow::platform {

std::shared_ptr<NotificationFacility> sharedNotificationFacility() {
  static const auto facility = std::make_shared<FreedesktopNotificationFacility>();
  return facility;
}

}  // namespace kestrow::platform
