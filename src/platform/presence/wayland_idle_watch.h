#pragma once

#include <QObject>

#include <chrono>
#include <memory>

#include "platform/presence/idle_watch.h"

namespace kestrow::platform {

class WaylandIdleNotifier;
class WaylandIdleNotification;

// IdleWatch on a Wayland compositor that offers the ext-idle-notify-v1 protocol (KWin, sway from
// 1.8), on Qt's own Wayland connection: one notification object of the threshold on Qt's seat,
// whose `idled` is the person leaving and `resumed` them back. The compositor sends those events
// only at those moments, on the connection Qt reads anyway, so nothing is asked on a schedule.
//
// The compositor counts the threshold from the moment the watch starts (and from each input
// after it), so someone idle for longer already when it starts is away a threshold later, not at
// once; `idleFor` is always the threshold.
//
// Needs the Qt application to run on the Wayland platform plugin; anywhere else it is
// unavailable.
class WaylandIdleWatch final : public QObject, public IdleWatch {
 public:
  WaylandIdleWatch();
  ~WaylandIdleWatch() override;
  WaylandIdleWatch(const WaylandIdleWatch&) = delete;
  WaylandIdleWatch& operator=(const WaylandIdleWatch&) = delete;

  [[nodiscard]] bool available() const override;
  void watch(std::chrono::milliseconds threshold, Away away, Back back) override;
  void stop() override;

 private:
  friend class WaylandIdleNotification;
  void _idled();
  void _resumed();

  std::unique_ptr<WaylandIdleNotifier> _notifier;
  void* _seat = nullptr;  // Qt's wl_seat
  std::unique_ptr<WaylandIdleNotification> _notification;
  std::chrono::milliseconds _threshold{0};
  Away _away;
  Back _back;
  bool _isAway = false;
};

}  // namespace kestrow::platform
