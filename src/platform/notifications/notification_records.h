#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrow::platform {

// The permission kinds a notification facility can ask the user for. A desktop that has no such
// request ignores the whole record.
struct NotificationPermissions {
  bool alert = false;
  bool sound = false;
  bool badge = false;
  bool provisional = false;
  bool critical = false;
  // The application offers its own notification settings screen.
  bool providesAppNotificationSettings = false;

  bool operator==(const NotificationPermissions&) const = default;
};

// How a notification is presented while the application is in front, for every option a
// notification leaves unset.
struct NotificationPresentationDefaults {
  bool presentAlert = true;
  bool presentSound = true;
  bool presentBadge = true;
  bool presentBanner = true;
  bool presentList = true;

  bool operator==(const NotificationPresentationDefaults&) const = default;
};

enum class NotificationActionOption { foreground, destructive, authenticationRequired };

// A plain button on a notification (no text input).
struct NotificationAction {
  std::string identifier{};
  std::string title{};
  std::vector<NotificationActionOption> options{};

  bool operator==(const NotificationAction&) const = default;
};

enum class NotificationCategoryOption {
  // The user's dismissal of a notification of this category is reported as a response.
  customDismissAction,
};

// A kind of notification: the buttons it carries and how the facility treats it.
struct NotificationCategory {
  std::string identifier{};
  std::vector<NotificationAction> actions{};
  std::vector<NotificationCategoryOption> options{};

  bool has(NotificationCategoryOption option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
  }
  bool operator==(const NotificationCategory&) const = default;
};

// Everything the facility is told once, when it is initialised.
struct NotificationSettings {
  NotificationPermissions requestOnInitialize{};
  NotificationPresentationDefaults foregroundDefaults{};
  std::vector<NotificationCategory> categories{};

  bool operator==(const NotificationSettings&) const = default;
};

// How urgently a notification may interrupt the user, from least to most.
enum class InterruptionLevel { passive, active, timeSensitive, critical };

// How one notification is presented; an option left unset takes the facility's default.
struct NotificationDetails {
  std::optional<bool> presentAlert{};
  std::optional<bool> presentSound{};
  std::optional<bool> presentBadge{};
  std::optional<bool> presentBanner{};
  std::optional<bool> presentList{};
  std::optional<InterruptionLevel> interruptionLevel{};
  // The category whose actions and options the notification carries.
  std::optional<std::string> categoryIdentifier{};
  // How long the notification stays on screen before it expires by itself; the notification
  // server's own choice when absent.
  std::optional<std::chrono::milliseconds> displayFor{};
  // Buttons of this notification alone, after its category's. A desktop whose notification server
  // shows no buttons gets the notification without them (and so does nothing the user cannot see).
  std::vector<NotificationAction> actions{};

  bool operator==(const NotificationDetails&) const = default;
};

// The user's answer to one of our notifications.
struct NotificationResponse {
  // A click on the notification itself.
  static constexpr const char* defaultActionIdentifier = "default";
  // The user dismissed it (only for categories with the custom-dismiss option).
  static constexpr const char* dismissActionIdentifier = "dismiss";

  int id = 0;
  // One of the two above, or the identifier of the action button pressed.
  std::string actionIdentifier{};
  std::string payload{};
  // The desktop's token for bringing a window forward in answer to this response (Wayland's
  // xdg-activation), when the notification server gave one; empty otherwise.
  std::string activationToken{};

  bool operator==(const NotificationResponse&) const = default;
};

}  // namespace kestrow::platform
