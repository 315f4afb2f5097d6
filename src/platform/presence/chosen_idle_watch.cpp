#include "platform/presence/chosen_idle_watch.h"

#include <utility>

#include "platform/presence/dbus_mutter_idle_watch.h"
#include "platform/presence/dbus_screensaver_idle_watch.h"
#include "platform/presence/wayland_idle_watch.h"
#include "platform/presence/xsync_idle_watch.h"

namespace kestrow::platform {

ChosenIdleWatch::ChosenIdleWatch(const QString& platformName, const QDBusConnection& sessionBus,
                                 bool xServerIsTheDesktop) {
  const auto take = [this](std::unique_ptr<IdleWatch> watch, const char* name) {
    if (!watch->available()) return false;
    _chosen = std::move(watch);
    _name = QString::fromLatin1(name);
    return true;
  };
  if (platformName == QLatin1String("xcb")) {
    if (xServerIsTheDesktop && take(std::make_unique<XSyncIdleWatch>(), "XSync")) return;
  } else if (platformName.startsWith(QLatin1String("wayland"))) {
    // Xwayland's XSync counter sees only the input X clients get, so it is never asked here.
    if (take(std::make_unique<WaylandIdleWatch>(), "Wayland")) return;
  } else {
    return;  // offscreen, minimal and the like: no person at a desk to watch
  }
  if (take(std::make_unique<DbusMutterIdleWatch>(sessionBus), "GNOME")) return;
  take(std::make_unique<DbusScreenSaverIdleWatch>(sessionBus), "Screensaver");
}

ChosenIdleWatch::~ChosenIdleWatch() = default;

void ChosenIdleWatch::watch(std::chrono::milliseconds threshold, Away away, Back back) {
  if (_chosen) _chosen->watch(threshold, std::move(away), std::move(back));
}

void ChosenIdleWatch::stop() {
  if (_chosen) _chosen->stop();
}

}  // namespace kestrow::platform
