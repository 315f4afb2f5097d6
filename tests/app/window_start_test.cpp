#include "app/window_start.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QStringList>

#include <utility>
#include <vector>

namespace kestrow {
namespace {

// A window is tried only where a display is named, in the environment or by Qt's own options (a
// display or a platform Qt cannot open is then said by Qt, in one line); elsewhere it is refused
// at once, also for a `start` that would open one.
TEST(CommandLine, AWindowIsTriedOnlyWhereADisplayIsNamed) {
  const struct {
    QStringList words;
    std::vector<std::pair<const char*, const char*>> environment;
    bool tried;
  } cases[] = {
      {{}, {}, false},
      {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
      {{}, {{"HOME", "/home/someone"}, {"XDG_SESSION_TYPE", "x11"}}, false},
      {{}, {{"DISPLAY", ":0"}}, true},
      {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{}, {{"WAYLAND_SOCKET", "5"}}, true},
      {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {{"-display", ":999"}, {}, true},
      {{"-platform", "nope"}, {}, true},
      {{"--platform", "offscreen"}, {}, true},
      {{"-platform=offscreen"}, {}, false},
      {{"-style", "fusion"}, {}, false},
  };
  for (const auto& c : cases) {
    QProcessEnvironment environment;
    QStringList shown = c.words;
    for (const auto& [name, value] : c.environment) {
      environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
      shown.prepend(QStringLiteral("%1=%2").arg(name, value));
    }
    SCOPED_TRACE(shown.join(' ').toStdString());
    const auto reason = noWindowReason(c.words, environment);
    EXPECT_EQ(reason.has_value(), !c.tried);
    if (reason) {
      EXPECT_TRUE(reason->contains(QLatin1String("no display"))) << reason->toStdString();
    }
  }
}

}  // namespace
}  // namespace kestrow
