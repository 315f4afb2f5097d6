#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

#include "platform/notifications/notification_image.h"

namespace kestrow {

// The size the icon's pixels go to the notification server at: servers show it at 32 to 64 px.
inline constexpr int notificationIconSize = 64;

// The program's icon for its notifications: nothing when an icon theme holds `applicationId`
// (an installed Kestrow, whose icon the server finds by name), else the picture in `pictureFile`
// as pixels at `notificationIconSize`, so that a Kestrow run from its build shows its icon there
// too. Nothing as well when the picture cannot be read.
std::optional<platform::NotificationImage> notificationIconPixels(const QString& applicationId, const QString& pictureFile,
                                                                  const QProcessEnvironment& environment);

}  // namespace kestrow
