#pragma once

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/support/latch.h"

#include "platform/notifications/notification_facility.h"
#include "platform/notifications/notification_image.h"
#include "platform/notifications/notification_server.h"

namespace kestrow::platform {

// Notifications through the freedesktop notification server (org.freedesktop.Notifications).
//
// How our model maps onto the protocol:
// - Identifiers: the server picks its own ids. For each of our ids the facility remembers the id
//   the server returned last and passes it as replaces_id, so a notification with the same id
//   takes the place of the previous one. Posts go out one after another: each waits for the
//   server's answer to the one before (or its failure), since that answer holds the id it
//   replaces, also when the caller has stopped waiting for the earlier one.
// - Actions: the category's action buttons become the action list, preceded by "default", which
//   the server invokes for a click on the notification body. A notification's own actions follow,
//   only when the server's capabilities include "actions" (a server without buttons would show
//   them nowhere, or as a list the user cannot tell from the text). After any action the facility
//   closes the notification itself, since the server leaves it on screen.
// - Responses: an invoked action is reported with its key ("default" for a body click), only when
//   it names one of the actions that notification carries. The
//   user's dismissal (close reason 2) is reported as `NotificationResponse::dismissActionIdentifier`
//   for categories with the custom-dismiss option; expiry and closing by a call are not responses.
//   The protocol carries no payload, so the facility keeps it and hands it back. The activation
//   token the server sends just before an action goes with that action's response.
// - Presentation: the server shows every notification whether or not we are in front, so of the
//   presentation options only the sound has a counterpart: a notification that must not play a
//   sound carries the hint "suppress-sound". Alert, banner, list and badge have none.
// - Interruption level maps to the "urgency" hint: passive is low (0), active and time-sensitive are
//   normal (1), critical is critical (2). The protocol has no level between normal and critical,
//   and servers keep critical notifications on screen until dismissed and show them through
//   do-not-disturb, which would leave a stale phase notice behind; so time-sensitive stays normal.
// - Permissions: the protocol has no permission request; requesting completes with nothing.
// - No server or no session bus: initialising still succeeds; posting throws NotificationError.
class FreedesktopNotificationFacility final : public NotificationFacility {
 public:
  static constexpr const char* appName = "Kestrow";
  // The label the server may show for a click on the notification body.
  static constexpr const char* defaultActionLabel = "Open";

  // The program's icon as pixels, for a desktop that cannot find it by its name (a program run from
  // its build, whose icon is installed nowhere); nothing when the desktop can. Asked once, at the
  // first post.
  using IconPixels = std::function<std::optional<NotificationImage>()>;

  // On the session bus. `applicationId` names the desktop entry and the icon of the program the
  // notifications come from; the server shows that icon beside them and ties them to the entry.
  // Empty, the notifications carry neither. When `iconPixels` gives pixels, they go as the
  // "image-data" hint in the name's place, so that the server shows them instead of a broken icon.
  explicit FreedesktopNotificationFacility(QString applicationId = {}, IconPixels iconPixels = {});
  explicit FreedesktopNotificationFacility(std::unique_ptr<NotificationServer> server, QString applicationId = {},
                                           IconPixels iconPixels = {});
  ~FreedesktopNotificationFacility() override;

  QCoro::Task<std::optional<bool>> initialize(NotificationSettings settings,
                                              ResponseCallback onResponse) override;
  QCoro::Task<std::optional<bool>> requestPermissions(NotificationPermissions permissions) override;
  QCoro::Task<> show(int id, std::string title, std::string body, std::string payload,
                     NotificationDetails details) override;

 private:
  struct Posted {
    int id = 0;
    std::string payload{};
    bool reportsDismissal = false;
    std::string activationToken{};
    // The action keys it carries.
    std::vector<std::string> offered{};
  };

  // Whether the server shows a notification's buttons ("actions" among its capabilities).
  QCoro::Task<bool> _showsActions();

  const NotificationCategory* _category(const std::optional<std::string>& identifier) const;
  void _onActionInvoked(uint serverId, const QString& actionKey);
  void _onNotificationClosed(uint serverId, uint reason);
  void _onActivationToken(uint serverId, const QString& token);
  void _forget(uint serverId);
  void _respond(NotificationResponse response);

  std::unique_ptr<NotificationServer> _server;
  QString _applicationId;
  IconPixels _iconPixels;
  // What `_iconPixels` gave, once asked.
  std::optional<std::optional<NotificationImage>> _pixels;
  NotificationSettings _settings;
  ResponseCallback _onResponse;
  std::map<int, uint> _serverIds;    // our id -> the server's id of its latest notification
  std::map<uint, Posted> _posted;   // the server's id -> what we posted, while it is on screen
  // Opens once the latest post has its answer; the next post waits for it.
  std::shared_ptr<Latch> _lastPost;
};

}  // namespace kestrow::platform
