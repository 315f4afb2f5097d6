#pragma once

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <memory>

#include "platform/presence/idle_watch.h"

namespace kestrow::platform {

// The IdleWatch that works on this desktop, picked once as Kestrow starts:
// - on X11 (Qt's "xcb" platform) the X server's XSync idle counter;
// - on Wayland the compositor's ext-idle-notify-v1 where it offers it (KWin, sway), else GNOME's
//   idle monitor when its name is on the session bus, else the screensaver's
//   org.freedesktop.ScreenSaver;
// - X11 without XSync falls back on GNOME's monitor and the screensaver as Wayland does, and so
//   does Qt on "xcb" under Xwayland (`xServerIsTheDesktop` false): that X server sees only the
//   input its own clients get, so its idle time would grow while the person types elsewhere.
// Where none works it is unavailable and `name` is empty.
class ChosenIdleWatch final : public IdleWatch {
 public:
  // `platformName` as QGuiApplication::platformName() says it. The Wayland watch needs that
  // application to run on Qt's Wayland plugin; the others need no GUI.
  ChosenIdleWatch(const QString& platformName, const QDBusConnection& sessionBus, bool xServerIsTheDesktop = true);
  ~ChosenIdleWatch() override;
  ChosenIdleWatch(const ChosenIdleWatch&) = delete;
  ChosenIdleWatch& operator=(const ChosenIdleWatch&) = delete;

  // Which watch it is, as the person reads it: "XSync", "Wayland", "GNOME" or "Screensaver".
  [[nodiscard]] QString name() const { return _name; }

  [[nodiscard]] bool available() const override { return _chosen != nullptr; }
  void watch(std::chrono::milliseconds threshold, Away away, Back back) override;
  void stop() override;

 private:
  std::unique_ptr<IdleWatch> _chosen;
  QString _name;
};

}  // namespace kestrow::platform
