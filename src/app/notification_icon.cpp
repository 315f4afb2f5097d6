/*
 * Turns a picture file into raw RGBA pixels for a notification, unless an icon theme already holds
 * the program's icon.
 */
#include "app/notification_icon.h"

#include <QImage>

#include "platform/notifications/icon_theme.h"

namespace kestrow {

std::optional<platform::NotificationImage> notificationIconPixels(const QString& applicationId, const QString& pictureFile,
                                                                  const QProcessEnvironment& environment) {
  // Looked up first, so that an installed icon spares decoding the picture.
  if (!platform::installedIconFile(applicationId, environment).isEmpty()) return std::nullopt;
  QImage picture(pictureFile);
  if (picture.isNull()) return std::nullopt;
  // RGBA8888 is the protocol's byte order (red first) on every machine, and not premultiplied.
  const QImage pixels = picture
                            .scaled(notificationIconSize, notificationIconSize, Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888);
  // The ratio is kept, so a 128x32 picture becomes 64x16: the sizes must come from `pixels`, not
  // the constant. QByteArray copies the bytes, which end with `pixels`.
  return platform::NotificationImage{
      .width = pixels.width(),
      .height = pixels.height(),
      .rowstride = static_cast<int>(pixels.bytesPerLine()),
      .hasAlpha = true,
      .bitsPerSample = 8,
      .channels = 4,
      .data = QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()),
  };
}

}  // namespace kestrow
