#include "platform/notifications/freedesktop_notification_facility.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "platform/notifications/dbus_notification_server.h"

namespace kestrow::platform {
namespace {

uchar urgencyOf(InterruptionLevel level) {
  switch (level) {
    case InterruptionLevel::passive:
      return 0;
    case InterruptionLevel::active:
    case InterruptionLevel::timeSensitive:
      return 1;
    case InterruptionLevel::critical:
      return 2;
  }
  return 1;
}

// Closing after an action is started from a signal handler, which cannot wait; a failure to close
// is reported here, since nobody awaits it.
QCoro::Task<> closeQuietly(NotificationServer& server, uint serverId) {
  try {
    co_await server.closeNotification(serverId);
  } catch (const std::exception& error) {
    qWarning("kestrow: could not close notification %u: %s", serverId, error.what());
  }
}

}  // namespace

FreedesktopNotificationFacility::FreedesktopNotificationFacility(QString applicationId, IconPixels iconPixels)
    : FreedesktopNotificationFacility(std::make_unique<DBusNotificationServer>(), std::move(applicationId),
                                      std::move(iconPixels)) {}

FreedesktopNotificationFacility::FreedesktopNotificationFacility(std::unique_ptr<NotificationServer> server,
                                                                 QString applicationId, IconPixels iconPixels)
    : _server(std::move(server)), _applicationId(std::move(applicationId)), _iconPixels(std::move(iconPixels)) {}

FreedesktopNotificationFacility::~FreedesktopNotificationFacility() {
  // The server outlives nothing of ours: stop its callbacks before the maps go.
  _server->listen({});
}

QCoro::Task<std::optional<bool>> FreedesktopNotificationFacility::initialize(NotificationSettings settings,
                                                                            ResponseCallback onResponse) {
  _settings = std::move(settings);
  _onResponse = std::move(onResponse);
  NotificationServer::Listener listener;
  listener.actionInvoked = [this](uint serverId, const QString& key) { _onActionInvoked(serverId, key); };
  listener.notificationClosed = [this](uint serverId, uint reason) { _onNotificationClosed(serverId, reason); };
  listener.activationToken = [this](uint serverId, const QString& token) { _onActivationToken(serverId, token); };
  const bool listening = _server->listen(std::move(listener));
  co_return listening;
}

QCoro::Task<std::optional<bool>> FreedesktopNotificationFacility::requestPermissions(NotificationPermissions) {
  co_return std::nullopt;
}

QCoro::Task<> FreedesktopNotificationFacility::show(int id, std::string title, std::string body,
                                                    std::string payload, NotificationDetails details) {
  const auto earlierPost = std::exchange(_lastPost, std::make_shared<Latch>());
  // Opened however this post ends, so that the next one never waits for it in vain.
  struct OpenWhenDone {
    std::shared_ptr<Latch> latch;
    ~OpenWhenDone() { latch->open(); }
  } answered{_lastPost};
  if (earlierPost) co_await *earlierPost;

  const NotificationCategory* category = _category(details.categoryIdentifier);

  ServerNotification notification;
  notification.appName = QString::fromUtf8(appName);
  if (!_pixels) _pixels = _iconPixels ? _iconPixels() : std::nullopt;
  if (*_pixels) {
    // The protocol prefers the pixels to a name; a name the server cannot find would only show as
    // a broken icon where a server draws one, so none is sent.
    notification.hints.insert(QString::fromLatin1("image-data"), QVariant::fromValue(**_pixels));
  } else if (!_applicationId.isEmpty()) {
    // The icon is installed under the application id.
    notification.appIcon = _applicationId;
  }
  // The desktop entry is named after the application id.
  if (!_applicationId.isEmpty()) notification.hints.insert(QString::fromLatin1("desktop-entry"), _applicationId);
  const auto previous = _serverIds.find(id);
  notification.replacesId = previous == _serverIds.end() ? 0 : previous->second;
  notification.summary = QString::fromStdString(title);
  notification.body = QString::fromStdString(body);
  notification.actions = {QString::fromUtf8(NotificationResponse::defaultActionIdentifier),
                          QString::fromUtf8(defaultActionLabel)};
  if (category) {
    for (const auto& action : category->actions) {
      notification.actions << QString::fromStdString(action.identifier) << QString::fromStdString(action.title);
    }
  }
  if (!details.actions.empty() && co_await _showsActions()) {
    for (const auto& action : details.actions) {
      notification.actions << QString::fromStdString(action.identifier) << QString::fromStdString(action.title);
    }
  }
  // The keys this notification offers: an ActionInvoked naming any other is not an answer to it.
  std::vector<std::string> offered;
  for (qsizetype key = 0; key < notification.actions.size(); key += 2) {
    offered.push_back(notification.actions[key].toStdString());
  }
  if (!details.presentSound.value_or(_settings.foregroundDefaults.presentSound)) {
    notification.hints.insert(QString::fromLatin1("suppress-sound"), true);
  }
  if (details.interruptionLevel) {
    notification.hints.insert(QString::fromLatin1("urgency"), QVariant::fromValue(urgencyOf(*details.interruptionLevel)));
  }

  if (details.displayFor) {
    // Zero would mean "never expires" to the server; a lapse that short is the shortest there is.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(details.displayFor->count(), 1,
                                                               std::numeric_limits<int>::max());
    notification.expireTimeout = static_cast<int>(ms);
  }

  const uint serverId = co_await _server->notify(std::move(notification));

  // The previous notification of this id is gone from the screen now, even if the server gave the
  // new one another id.
  if (const auto old = _serverIds.find(id); old != _serverIds.end() && old->second != serverId) {
    _posted.erase(old->second);
  }
  _serverIds[id] = serverId;
  Posted& posted = _posted[serverId];
  posted.id = id;
  posted.payload = std::move(payload);
  posted.reportsDismissal = category && category->has(NotificationCategoryOption::customDismissAction);
  posted.offered = std::move(offered);
}

QCoro::Task<bool> FreedesktopNotificationFacility::_showsActions() {
  // Asked at every post that has buttons of its own: the server may have been replaced (another
  // desktop's, a restarted one) since the last.
  try {
    const QStringList capabilities = co_await _server->capabilities();
    co_return capabilities.contains(QString::fromLatin1("actions"));
  } catch (const std::exception& error) {
    // The post goes on without the buttons; should the server be gone, the post says so.
    qWarning("kestrow: could not ask the notification server whether it shows buttons: %s", error.what());
    co_return false;
  }
}

const NotificationCategory* FreedesktopNotificationFacility::_category(
    const std::optional<std::string>& identifier) const {
  if (!identifier) return nullptr;
  for (const auto& category : _settings.categories) {
    if (category.identifier == *identifier) return &category;
  }
  return nullptr;
}

void FreedesktopNotificationFacility::_onActionInvoked(uint serverId, const QString& actionKey) {
  const auto found = _posted.find(serverId);
  if (found == _posted.end()) return;  // another application's notification, or one already answered
  const auto& offered = found->second.offered;
  if (std::find(offered.begin(), offered.end(), actionKey.toStdString()) == offered.end()) return;
  NotificationResponse response{.id = found->second.id,
                               .actionIdentifier = actionKey.toStdString(),
                               .payload = found->second.payload,
                               .activationToken = std::move(found->second.activationToken)};
  // Forgotten first, so that the close that follows (ours, or the server's own after a click) is
  // not reported a second time as a dismissal.
  _forget(serverId);
  closeQuietly(*_server, serverId);
  _respond(std::move(response));
}

void FreedesktopNotificationFacility::_onNotificationClosed(uint serverId, uint reason) {
  const auto found = _posted.find(serverId);
  if (found == _posted.end()) return;
  const Posted posted = found->second;
  _forget(serverId);
  if (reason == static_cast<uint>(ServerCloseReason::dismissed) && posted.reportsDismissal) {
    _respond({.id = posted.id,
              .actionIdentifier = NotificationResponse::dismissActionIdentifier,
              .payload = posted.payload});
  }
}

void FreedesktopNotificationFacility::_onActivationToken(uint serverId, const QString& token) {
  // Only the action that follows uses it; a token for another application's notification is not
  // ours to keep.
  if (const auto found = _posted.find(serverId); found != _posted.end()) found->second.activationToken = token.toStdString();
}

void FreedesktopNotificationFacility::_forget(uint serverId) {
  _posted.erase(serverId);
  for (auto it = _serverIds.begin(); it != _serverIds.end();) {
    it = it->second == serverId ? _serverIds.erase(it) : std::next(it);
  }
}

void FreedesktopNotificationFacility::_respond(NotificationResponse response) {
  // A copy: the callback may initialise the facility again and replace itself while it runs.
  if (auto callback = _onResponse) callback(response);
}

}  // namespace kestrow::platform
