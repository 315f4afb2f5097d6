#include "app/desk_watches.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kestrow {
namespace {

QProcessEnvironment environmentOf(const std::vector<std::pair<QString, QString>>& variables) {
  QProcessEnvironment environment;
  for (const auto& [name, value] : variables) environment.insert(name, value);
  return environment;
}

// XSync's idle time is the desk's only where X11 is the desktop: Kestrow on Xwayland (Qt told to
// take xcb in a Wayland session) would see the person idle while they type elsewhere.
TEST(DeskWatches, XSyncWatchesOnlyAnX11Desktop) {
  struct Case {
    const char* platform;
    std::vector<std::pair<QString, QString>> variables;
    bool x11;
  };
  const std::vector<Case> cases = {
      {"xcb", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, true},
      {"xcb", {{"DISPLAY", ":0"}}, true},
      {"xcb", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
      {"xcb", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}, false},
      {"wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
      {"offscreen", {{"DISPLAY", ":0"}}, false},
  };
  for (const auto& each : cases) {
    const auto environment = environmentOf(each.variables);
    SCOPED_TRACE(QString(QString::fromLatin1(each.platform) + " " + environment.toStringList().join(' ')).toStdString());
    EXPECT_EQ(onX11Desktop(QString::fromLatin1(each.platform), environment), each.x11);
  }
  const auto elsewhere = makeIdleWatch(QStringLiteral("offscreen"), environmentOf({{"DISPLAY", ":0"}}));
  ASSERT_NE(elsewhere.watch, nullptr);
  EXPECT_FALSE(elsewhere.watch->available());
  EXPECT_EQ(elsewhere.name, "");
}

}  // namespace
}  // namespace kestrow
