#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/presence/idle_watch.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace kestrow::platform {

// IdleWatch on an X server, through the XSync extension's IDLETIME system counter (milliseconds
// since the last input): one alarm, set first to fire when the counter reaches the threshold
// (away) and then, once it has, to fire when the counter drops again (input: back). The server
// sends an event only at those two moments, read through a socket notifier on the event loop.
//
// It opens an X connection of its own rather than sharing Qt's: it then works the same under any
// Qt platform plugin (and in a QCoreApplication), its events never pass through Qt's event reader
// thread and filters, and closing it takes its alarm with it. On a Wayland session's Xwayland the
// counter sees only the input that X clients get, so the composition root picks this watch only
// when the desktop itself is X11.
class XSyncIdleWatch final : public QObject, public IdleWatch {
 public:
  // `display` as in DISPLAY; empty: the DISPLAY of the environment. Not available when no X
  // server answers there, or it has no XSync or no IDLETIME counter.
  explicit XSyncIdleWatch(const std::string& display = {});
  ~XSyncIdleWatch() override;
  XSyncIdleWatch(const XSyncIdleWatch&) = delete;
  XSyncIdleWatch& operator=(const XSyncIdleWatch&) = delete;

  [[nodiscard]] bool available() const override;
  void watch(std::chrono::milliseconds threshold, Away away, Back back) override;
  void stop() override;

 private:
  void setAlarm(bool forAway);
  void readEvents();
  void handleAlarm(std::int64_t counterValue, std::int64_t alarmValue);
  void closeConnection();

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t idleCounter_ = 0;
  std::uint32_t alarm_ = 0;  // 0: no alarm created yet
  std::uint8_t firstEvent_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;

  std::chrono::milliseconds threshold_{0};
  Away away_;
  Back back_;
  bool watching_ = false;
  bool isAway_ = false;
};

}  // namespace kestrow::platform
