#pragma once

#include <QByteArray>
#include <QMetaType>

class QDBusArgument;

namespace kestrow::platform {

// A picture handed to the notification server as pixels (the protocol's "image-data" hint, D-Bus
// type (iiibiiay)), for a desktop that cannot find the program's icon by its name: rows of RGBA
// bytes, 8 bits a sample, not premultiplied.
struct NotificationImage {
  int width = 0;
  int height = 0;
  // Bytes from the start of one row to the start of the next.
  int rowstride = 0;
  bool hasAlpha = true;
  int bitsPerSample = 8;
  int channels = 4;
  QByteArray data{};

  bool operator==(const NotificationImage&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image);

// Makes the type known to Qt D-Bus, once, before it is first sent.
void registerNotificationImageType();

}  // namespace kestrow::platform

Q_DECLARE_METATYPE(kestrow::platform::NotificationImage)
