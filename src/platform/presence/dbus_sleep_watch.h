#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include "platform/presence/sleep_watch.h"
#include "platform/support/listeners.h"

namespace kestrow::platform {

// logind's PrepareForSleep(b) on the system bus (QDBusConnection::systemBus() honours
// DBUS_SYSTEM_BUS_ADDRESS). Only the signals of the owner of org.freedesktop.login1 count: any
// other program on the bus may send one of the same name. Without logind (no system bus, or no
// owner of the name when start() asks) the watch is unavailable and stays silent.
class DbusSleepWatch final : public QObject, public SleepWatch {
  Q_OBJECT

 public:
  explicit DbusSleepWatch(QDBusConnection systemBus, QObject* parent = nullptr);

  // Starts listening and asks whether logind is there; available() is known once it answers.
  // Called once.
  void start();

  std::optional<bool> available() const override { return _available; }
  [[nodiscard]] std::shared_ptr<void> onSleeping(std::function<void(bool goingToSleep)> listener) override {
    return _sleeping.add(std::move(listener));
  }
  [[nodiscard]] std::shared_ptr<void> onAvailabilityKnown(
      std::function<void(bool available)> listener) override {
    return _availability.add(std::move(listener));
  }

 private Q_SLOTS:
  // The whole message: its arguments come from another program and are checked.
  void _prepareForSleep(const QDBusMessage& message);

 private:
  void _known(bool available);

  QDBusConnection _bus;
  std::optional<bool> _available;
  Listeners<bool> _sleeping;
  Listeners<bool> _availability;
};

}  // namespace kestrow::platform
