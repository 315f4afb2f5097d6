/*
 * Announces phase changes through the desktop's notification facility and routes the user's
 * responses back to whoever posted. Initialisation hands the facility one response handler for the
 * whole run; each later post only swaps the callback and buttons that this handler looks up
 * through weak pointers. A post runs as a task of its own beside a time limit, and both open the
 * same latch, so the poster resumes on whichever comes first. Initialisation must come before the
 * first post, since it registers the category that posts refer to.
 */
#include "core/services/notification_service.h"

#include <cstdio>
#include <exception>

#include "platform/support/latch.h"

namespace kestrow {

// One post, shared by the wait for it and the post itself, which may outlive the wait.
struct NotificationService::Post {
  platform::Latch done;
  // Set by the time limit alone. It decides where a failure goes: to the waiting caller while
  // false, to stderr once true.
  bool letGo = false;
  std::exception_ptr error;
};

NotificationService::NotificationService(std::shared_ptr<platform::NotificationFacility> notifications,
                                         std::shared_ptr<platform::Timers> timers, RingingLeft ringingLeft,
                                         std::chrono::milliseconds waitLimit)
    : _notifications(std::move(notifications)),
      _timers(std::move(timers)),
      _waitLimit(waitLimit),
      _ringingLeft(std::move(ringingLeft)) {}

QCoro::Task<> NotificationService::initialize() {
  using namespace platform;
  const NotificationAction stopAlarm{
      .identifier = stopAlarmActionIdentifier, .title = stopAlarmActionTitle, .options = {}};
  // Posts refer to this category by its identifier, which is how they get "Stop alarm" without
  // listing it among their own buttons.
  const NotificationCategory category{
      .identifier = categoryIdentifier,
      .actions = {stopAlarm},
      .options = {NotificationCategoryOption::customDismissAction},
  };
  NotificationSettings settings{
      .requestOnInitialize = {.alert = true,
                              .sound = false,
                              .badge = true,
                              .provisional = false,
                              .critical = false,
                              .providesAppNotificationSettings = false},
      .foregroundDefaults = {.presentAlert = true,
                             .presentSound = true,
                             .presentBadge = true,
                             .presentBanner = true,
                             .presentList = true},
      .categories = {category},
  };

  // Whatever the response (a click, the action, a dismissal), the latest callback runs once.
  std::weak_ptr<std::function<void()>> stored = _onUserInteraction;
  std::weak_ptr<OpenWindow> opener = _onOpen;
  std::weak_ptr<std::vector<Action>> buttons = _actions;
  auto onResponse = [stored, opener, buttons](const NotificationResponse& response) {
    // Taken before the callback runs, which may post the next notification with buttons of its own.
    std::function<void()> pressed;
    if (const auto held = buttons.lock()) {
      for (const auto& action : *held) {
        // "Stop alarm" matches nothing here unless a poster reuses its identifier, so normally
        // only the poster's callback runs for it. Should two buttons share an identifier, the
        // later one wins.
        if (action.identifier == response.actionIdentifier) pressed = action.run;
      }
    }
    if (const auto holder = stored.lock(); holder && *holder) {
      // A copy: the callback may post the next notification and so replace itself while it runs.
      auto callback = *holder;
      callback();
    }
    if (pressed) pressed();
    // Buttons, "Stop alarm" and dismissals end here; only a click on the notification itself goes
    // on to open the window.
    if (response.actionIdentifier != NotificationResponse::defaultActionIdentifier) return;
    if (const auto open = opener.lock(); open && *open) {
      auto bringForward = *open;
      bringForward(response.activationToken);
    }
  };

  const NotificationPermissions permissions{.alert = true,
                                            .sound = false,
                                            .badge = true,
                                            .provisional = false,
                                            .critical = false,
                                            .providesAppNotificationSettings = false};
  co_await _notifications->initialize(std::move(settings), std::move(onResponse));
  co_await _notifications->requestPermissions(permissions);
}

// Writes into the object the response handler already watches, so it takes effect whether called
// before or after `initialize`.
void NotificationService::setOnOpen(OpenWindow onOpen) { *_onOpen = std::move(onOpen); }

QCoro::Task<> NotificationService::showPhaseNotification(std::string title, std::string body, bool enabled,
                                                         std::function<void()> onUserInteraction,
                                                         std::vector<Action> actions) {
  // Leaves the previous notification's callback and buttons in force, as that notification may
  // still be on screen.
  if (!enabled) co_return;
  *_onUserInteraction = std::move(onUserInteraction);
  std::vector<platform::NotificationAction> buttons;
  for (const auto& action : actions) {
    // Only the identifier and label go to the facility; `run` stays in `_actions`, and the
    // identifier leads back to it.
    buttons.push_back({.identifier = action.identifier, .title = action.label, .options = {}});
  }
  *_actions = std::move(actions);
  // The notification never plays a sound of its own: the transition sound has just been played.
  // Arguments are built as locals: GCC 12 destroys a braced temporary inside a co_await expression
  // twice.
  platform::NotificationDetails details{.presentAlert = true,
                                        .presentSound = false,
                                        .presentBadge = true,
                                        .presentBanner = true,
                                        .presentList = std::nullopt,
                                        .interruptionLevel = platform::InterruptionLevel::timeSensitive,
                                        .categoryIdentifier = categoryIdentifier,
                                        .displayFor = _ringingLeft ? _ringingLeft() : std::nullopt,
                                        .actions = std::move(buttons)};
  auto post = std::make_shared<Post>();
  // Not awaited directly: it goes on after the wait has let it go.
  [[maybe_unused]] auto posting = _post(_notifications, post, std::move(title), std::move(body), std::move(details));
  // A post that finished without suspending has already opened the latch, so no timer is needed.
  if (!post->done.isOpen()) {
    // With a limit of 250 ms, a failure at 2 ms is rethrown below. One at 400 ms finds `letGo`
    // set: the caller has long since completed normally, and the failure is printed instead.
    const auto limit = _timers->oneShot(_waitLimit, [post] {
      post->letGo = true;
      post->done.open();
    });
    co_await post->done;
  }
  if (post->error) std::rethrow_exception(post->error);
}

QCoro::Task<> NotificationService::_post(std::shared_ptr<platform::NotificationFacility> notifications,
                                         std::shared_ptr<Post> post, std::string title, std::string body,
                                         platform::NotificationDetails details) {
  std::string payload;
  try {
    co_await notifications->show(notificationId, std::move(title), std::move(body), std::move(payload),
                                 std::move(details));
  } catch (const std::exception& error) {
    if (post->letGo) {
      std::fprintf(stderr, "kestrow: a notification posted earlier failed: %s\n", error.what());
    } else {
      post->error = std::current_exception();
    }
  } catch (...) {
    if (post->letGo) {
      std::fprintf(stderr, "kestrow: a notification posted earlier failed\n");
    } else {
      post->error = std::current_exception();
    }
  }
  // Reached after success and failure alike, because both handlers swallow the exception. Without
  // it every wait would last until the limit. `error` must be set before this, as the waiter reads
  // it on resuming.
  post->done.open();
}

}  // namespace kestrow
