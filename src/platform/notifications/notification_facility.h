#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "platform/notifications/notification_records.h"

namespace kestrow::platform {

// The desktop's notification centre, as the application sees it.
class NotificationFacility {
 public:
  using ResponseCallback = std::function<void(const NotificationResponse&)>;

  virtual ~NotificationFacility() = default;

  // Prepares the facility once: its categories, presentation defaults and the callback that every
  // later response of the user is handed to. Completes with whether the facility is ready, or
  // nothing when it cannot tell; a desktop without a notification centre is not an error here.
  virtual QCoro::Task<std::optional<bool>> initialize(NotificationSettings settings,
                                                      ResponseCallback onResponse) = 0;

  // Asks the user for the permissions marked true; completes with the answer, or nothing when the
  // desktop has no such request.
  virtual QCoro::Task<std::optional<bool>> requestPermissions(NotificationPermissions permissions) = 0;

  // Posts a notification; one posted with the same `id` as an earlier one takes its place.
  // Completes once the notification centre has taken it; throws NotificationError when it cannot.
  virtual QCoro::Task<> show(int id, std::string title, std::string body, std::string payload,
                             NotificationDetails details) = 0;
};

}  // namespace kestrow::platform
