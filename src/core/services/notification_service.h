#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/notifications/notification_facility.h"

namespace kestrow {

// Posts the notifications that announce phase changes and session completion, and runs the
// poster's callback when the user responds to one (a click, "Stop alarm" or a dismissal). Every
// notification has the same id, so the notification centre holds only the latest one.
class NotificationService final {
 public:
  static constexpr const char* categoryIdentifier = "focus_phase_category";
  static constexpr const char* stopAlarmActionIdentifier = "stop_alarm_action";
  static constexpr const char* stopAlarmActionTitle = "Stop alarm";
  static constexpr int notificationId = 0;

  // How long the bell that a notification announces has left to ring; nothing when it is silent.
  using RingingLeft = std::function<std::optional<std::chrono::milliseconds>()>;

  // With `ringingLeft`, a notification posted while the bell rings stays on screen until the bell
  // stops by itself, so that something on screen can silence it for as long as it rings.
  explicit NotificationService(std::shared_ptr<platform::NotificationFacility> notifications,
                               RingingLeft ringingLeft = {});

  // Prepares the facility (our category, presentation defaults, the response callback) and asks
  // for permission; the answer is not looked at. Called once, before any notification.
  QCoro::Task<> initialize();

  // Posts a notification and completes once the facility has taken it; with `enabled` false it
  // does nothing at all and completes at once. `onUserInteraction` replaces the callback a later
  // response runs; left out, responses run nothing. Failures of the facility reach the caller.
  QCoro::Task<> showPhaseNotification(std::string title, std::string body, bool enabled,
                                      std::function<void()> onUserInteraction = {});

 private:
  std::shared_ptr<platform::NotificationFacility> _notifications;
  RingingLeft _ringingLeft;
  // Shared with the facility's response callback, which holds it weakly: a response that arrives
  // after the service is gone runs nothing.
  std::shared_ptr<std::function<void()>> _onUserInteraction = std::make_shared<std::function<void()>>();
};

}  // namespace kestrow
