#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/notification_facility.h"
#include "platform/time/timers.h"

namespace kestrow {

// Posts the notifications that announce phase changes and session completion, and runs the
// poster's callback when the user responds to one (a click, "Stop alarm" or a dismissal). Every
// notification has the same id, so the notification centre holds only the latest one.
//
// A post is waited for no longer than `postWaitLimit`: a notification centre that does not answer
// (a hung server) must not hold up the phase change it announces. A server that answers does so
// within a millisecond or two, so the wait is normally over long before the limit. A post let go
// goes on by itself; should it fail after that, the failure is said on stderr, since nobody waits
// for it any more.
class NotificationService final {
 public:
  static constexpr auto postWaitLimit = std::chrono::milliseconds(250);
  static constexpr const char* categoryIdentifier = "focus_phase_category";
  static constexpr const char* stopAlarmActionIdentifier = "stop_alarm_action";
  static constexpr const char* stopAlarmActionTitle = "Stop alarm";
  static constexpr int notificationId = 0;

  // How long the bell that a notification announces has left to ring; nothing when it is silent.
  using RingingLeft = std::function<std::optional<std::chrono::milliseconds>()>;

  // With `ringingLeft`, a notification posted while the bell rings stays on screen until the bell
  // stops by itself, so that something on screen can silence it for as long as it rings. `timers`
  // bound the wait for a post to `waitLimit` (tests on a real server give it more room).
  NotificationService(std::shared_ptr<platform::NotificationFacility> notifications,
                      std::shared_ptr<platform::Timers> timers, RingingLeft ringingLeft = {},
                      std::chrono::milliseconds waitLimit = postWaitLimit);

  // Prepares the facility (our category, presentation defaults, the response callback) and asks
  // for permission; the answer is not looked at. Called once, before any notification.
  QCoro::Task<> initialize();

  // What opening a notification does beyond the poster's callback: a click on it (its body, or the
  // server's "Open" for it) runs `onOpen`, after the callback, with the desktop's activation token
  // for that click (empty when the server gave none), so that the window comes forward as it does
  // from the panel icon. "Stop alarm" and a dismissal open nothing.
  using OpenWindow = std::function<void(const std::string& activationToken)>;
  void setOnOpen(OpenWindow onOpen);

  // A button of one notification: pressing it runs `run`, after the poster's callback. Offered
  // only where the desktop's notifications show buttons.
  struct Action {
    std::string identifier;
    std::string label;
    std::function<void()> run;
  };

  // Posts a notification and completes once the facility has taken it, or after the wait limit,
  // whichever comes first; with `enabled` false it does nothing at all and completes at once.
  // `onUserInteraction` replaces the callback a later response runs; left out, responses run
  // nothing. `actions` are this notification's own buttons, after "Stop alarm"; they replace the
  // earlier notification's, as the notification itself replaces it. Failures of the facility
  // within the wait reach the caller.
  QCoro::Task<> showPhaseNotification(std::string title, std::string body, bool enabled,
                                      std::function<void()> onUserInteraction = {},
                                      std::vector<Action> actions = {});

 private:
  struct Post;
  static QCoro::Task<> _post(std::shared_ptr<platform::NotificationFacility> notifications,
                             std::shared_ptr<Post> post, std::string title, std::string body,
                             platform::NotificationDetails details);

  std::shared_ptr<platform::NotificationFacility> _notifications;
  std::shared_ptr<platform::Timers> _timers;
  std::chrono::milliseconds _waitLimit;
  RingingLeft _ringingLeft;
  // Shared with the facility's response callback, which holds it weakly: a response that arrives
  // after the service is gone runs nothing.
  std::shared_ptr<std::function<void()>> _onUserInteraction = std::make_shared<std::function<void()>>();
  std::shared_ptr<OpenWindow> _onOpen = std::make_shared<OpenWindow>();
  // The buttons of the notification on screen, held as the callback is.
  std::shared_ptr<std::vector<Action>> _actions = std::make_shared<std::vector<Action>>();
};

}  // namespace kestrow
