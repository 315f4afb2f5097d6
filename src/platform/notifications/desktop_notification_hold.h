#pragma once

#include <memory>
#include <vector>

#include "platform/notifications/notification_hold.h"
#include "platform/support/listeners.h"

namespace kestrow::platform {

// The first of several ways to hold notifications back that this desktop offers, in the order
// given (the notification server's own before a desktop setting): unknown until each way before
// it has said it is not offered, and nothing is held while it is unknown (what is held must be
// noted first, and only the way chosen can say what to note). A note is put back by whichever way understands it, offered here
// now or not: a crash may leave GNOME's setting changed under a session that runs Plasma today.
class DesktopNotificationHold final : public NotificationHold {
 public:
  explicit DesktopNotificationHold(std::vector<std::shared_ptr<NotificationHold>> ways);

  std::optional<bool> available() const override;
  std::string how() const override;
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool available)> listener) override;
  void hold() override;
  void release() override;
  bool held() const override;
  std::string putBackNote() const override;
  void putBack(const std::string& note) override;

 private:
  // The way in use: nothing while unknown or where none is offered.
  NotificationHold* _chosen() const;
  void _wayKnown();

  std::vector<std::shared_ptr<NotificationHold>> _ways;
  std::vector<std::shared_ptr<void>> _listening;
  bool _told = false;
  Listeners<bool> _availability;
};

}  // namespace kestrow::platform
