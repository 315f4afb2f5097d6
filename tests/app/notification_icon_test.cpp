/*
 * Calls notificationIconPixels three times with one icon name and one environment, all inside a
 * temporary directory. The first call must give pixels, the second names a picture that does not
 * exist, and the third repeats the first after the icon is copied into the data directory. The
 * order matters: once that copy exists, the first check would fail.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "app/notification_icon.h"

namespace kestrow {
namespace {

// Run from its build, Kestrow sends its icon's pixels, in the protocol's layout: rows of red,
// green, blue and alpha bytes, not premultiplied; installed, it sends none (the name does).
TEST(NotificationIconPixels, PixelsOnlyWhereNoThemeHoldsTheIcon) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QImage picture(4, 4, QImage::Format_ARGB32);
  // Half transparent on purpose: premultiplied, the red byte would be 0x80 instead of 0xff.
  picture.fill(QColor(255, 0, 0, 128));
  const QString pictureFile = root.filePath(QStringLiteral("icon.png"));
  ASSERT_TRUE(picture.save(pictureFile));
  // Starts empty, so icons installed on the machine running the test cannot change the result.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_DATA_DIRS"), root.filePath(QStringLiteral("none")));

  const auto pixels = notificationIconPixels(QStringLiteral("io.example.Timer"), pictureFile, environment);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(pixels->width, notificationIconSize);
  EXPECT_EQ(pixels->height, notificationIconSize);
  EXPECT_EQ(pixels->rowstride, notificationIconSize * 4);
  EXPECT_TRUE(pixels->hasAlpha);
  EXPECT_EQ(pixels->bitsPerSample, 8);
  EXPECT_EQ(pixels->channels, 4);
  ASSERT_EQ(pixels->data.size(), notificationIconSize * notificationIconSize * 4);
  for (const int at : {0, static_cast<int>(pixels->data.size()) - 4}) {
    // The explicit length 4 is needed because the bytes contain zeros, at which a plain C string
    // would end.
    EXPECT_EQ(QByteArray(pixels->data.mid(at, 4)), QByteArray("\xff\x00\x00\x80", 4)) << "pixel at byte " << at;
  }

  EXPECT_FALSE(notificationIconPixels(QStringLiteral("io.example.Timer"), root.filePath(QStringLiteral("missing.png")),
                                      environment))
      << "a picture that cannot be read sends nothing";

  const QString installed = root.filePath(QStringLiteral("data/icons/hicolor/64x64/apps"));
  ASSERT_TRUE(QDir().mkpath(installed));
  ASSERT_TRUE(QFile::copy(pictureFile, installed + QStringLiteral("/io.example.Timer.png")));
  EXPECT_FALSE(notificationIconPixels(QStringLiteral("io.example.Timer"), pictureFile, environment));
}

}  // namespace
}  // namespace kestrow
