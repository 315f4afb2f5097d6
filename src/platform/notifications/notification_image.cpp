/*
 * Writes and reads a NotificationImage as one D-Bus structure and registers that pair with Qt's
 * meta-type system.
 */
#include "platform/notifications/notification_image.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace kestrow::platform {

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image) {
  argument.beginStructure();
  // The field order makes the signature (iiibiiay). operator>> must keep the same order: swapping
  // width and height there would still match the types.
  argument << image.width << image.height << image.rowstride << image.hasAlpha << image.bitsPerSample
           << image.channels << image.data;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image) {
  argument.beginStructure();
  argument >> image.width >> image.height >> image.rowstride >> image.hasAlpha >> image.bitsPerSample >>
      image.channels >> image.data;
  argument.endStructure();
  return argument;
}

void registerNotificationImageType() {
  static const QMetaType registered = qDBusRegisterMetaType<NotificationImage>();
  Q_UNUSED(registered);
}

}  // namespace kestrow::platform
