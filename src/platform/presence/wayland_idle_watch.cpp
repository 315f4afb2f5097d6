#include "platform/presence/wayland_idle_watch.h"

#include <QGuiApplication>
#include <QtWaylandClient/QWaylandClientExtensionTemplate>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "qwayland-ext-idle-notify-v1.h"

namespace kestrow::platform {

// The compositor's ext_idle_notifier_v1 global, bound from Qt's registry when it is offered.
class WaylandIdleNotifier final : public QWaylandClientExtensionTemplate<WaylandIdleNotifier>,
                                  public QtWayland::ext_idle_notifier_v1 {
 public:
  WaylandIdleNotifier() : QWaylandClientExtensionTemplate(1) {
    // Qt binds the global on the next turn of the event loop by itself; bound now, whether the
    // compositor offers it is known as the watch is made (Qt has read the globals already).
    initialize();
  }
  ~WaylandIdleNotifier() override {
    if (isActive()) destroy();
  }
  WaylandIdleNotifier(const WaylandIdleNotifier&) = delete;
  WaylandIdleNotifier& operator=(const WaylandIdleNotifier&) = delete;
};

class WaylandIdleNotification final : public QtWayland::ext_idle_notification_v1 {
 public:
  WaylandIdleNotification(WaylandIdleWatch& watch, ::ext_idle_notification_v1* object)
      : QtWayland::ext_idle_notification_v1(object), _watch(watch) {}
  ~WaylandIdleNotification() override { destroy(); }
  WaylandIdleNotification(const WaylandIdleNotification&) = delete;
  WaylandIdleNotification& operator=(const WaylandIdleNotification&) = delete;

 protected:
  void ext_idle_notification_v1_idled() override { _watch._idled(); }
  void ext_idle_notification_v1_resumed() override { _watch._resumed(); }

 private:
  WaylandIdleWatch& _watch;
};

WaylandIdleWatch::WaylandIdleWatch() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  auto* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr) return;
  _notifier = std::make_unique<WaylandIdleNotifier>();
  // Qt's seat is asked for only of a compositor with the notifier: Qt takes it from its first
  // input device without looking, and a compositor with no seat at all (weston's headless one)
  // would crash it. A compositor that counts a seat's idle time has that seat.
  if (_notifier->isActive()) _seat = native->nativeResourceForIntegration(QByteArrayLiteral("wl_seat"));
}

WaylandIdleWatch::~WaylandIdleWatch() { stop(); }

bool WaylandIdleWatch::available() const { return _seat != nullptr && _notifier && _notifier->isActive(); }

void WaylandIdleWatch::watch(std::chrono::milliseconds threshold, Away away, Back back) {
  stop();
  if (!available() || threshold.count() <= 0) return;
  _threshold = threshold;
  _away = std::move(away);
  _back = std::move(back);
  // The protocol's timeout is a uint32 of milliseconds: a longer threshold waits as long as it
  // can say (some 49 days).
  const auto timeout = static_cast<std::uint32_t>(
      std::min<std::int64_t>(threshold.count(), std::numeric_limits<std::uint32_t>::max()));
  _notification = std::make_unique<WaylandIdleNotification>(
      *this, _notifier->get_idle_notification(timeout, static_cast<::wl_seat*>(_seat)));
}

void WaylandIdleWatch::stop() {
  // Destroying the object tells the compositor; no event of it is read after.
  _notification.reset();
  _isAway = false;
  _away = nullptr;
  _back = nullptr;
}

void WaylandIdleWatch::_idled() {
  if (_isAway) return;
  _isAway = true;
  const Away away = _away;  // a copy: the callback may replace or stop the watch
  if (away) away(_threshold);
}

void WaylandIdleWatch::_resumed() {
  if (!_isAway) return;
  _isAway = false;
  const Back back = _back;
  if (back) back();
}

}  // namespace kestrow::platform
