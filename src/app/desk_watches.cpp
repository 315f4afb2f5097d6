/*
 * Puts together the watches that tell whether the person is at the desk. makeDeskWatches takes its
 * idle watch from makeIdleWatch, which passes on the answer of onX11Desktop, then makes and starts
 * the lock and sleep watches and moves all three into one struct. The idle pointer is never null:
 * where no idle source works, a watch that does nothing takes its place.
 */
#include "app/desk_watches.h"

#include <QDBusConnection>

#include "platform/presence/dbus_session_lock_watch.h"
#include "platform/presence/dbus_sleep_watch.h"
#include "platform/presence/chosen_idle_watch.h"

namespace kestrow {
namespace {

// A desktop that tells nothing of its idle time.
class NoIdleWatch final : public platform::IdleWatch {
 public:
  bool available() const override { return false; }
  void watch(std::chrono::milliseconds, Away, Back) override {}
  void stop() override {}
};

}  // namespace

bool onX11Desktop(const QString& platformName, const QProcessEnvironment& environment) {
  // With "xcb" and WAYLAND_DISPLAY=wayland-0 the answer is false, whatever XDG_SESSION_TYPE says.
  return platformName == QLatin1String("xcb") && environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() &&
         environment.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland");
}

IdleSource makeIdleWatch(const QString& platformName, const QProcessEnvironment& environment) {
  auto chosen = std::make_shared<platform::ChosenIdleWatch>(platformName, QDBusConnection::sessionBus(),
                                                            onX11Desktop(platformName, environment));
  if (chosen->available()) {
    // Copied before the return moves `chosen`, which is null from then on.
    std::string name = chosen->name().toStdString();
    return {std::move(chosen), std::move(name)};
  }
  return {std::make_shared<NoIdleWatch>(), {}};
}

DeskFollower::Watches makeDeskWatches(const QString& platformName) {
  auto idle = makeIdleWatch(platformName);
  auto lock = std::make_shared<platform::DbusSessionLockWatch>(
      QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
      platform::DbusSessionLockWatch::Environment::ofThisProcess());
  lock->start();
  auto sleep = std::make_shared<platform::DbusSleepWatch>(QDBusConnection::systemBus());
  sleep->start();
  // `hold` is left empty here; registerAppServices sets it on the struct afterwards.
  return {.idle = std::move(idle.watch),
          .idleFrom = std::move(idle.name),
          .lock = std::move(lock),
          .sleep = std::move(sleep),
          .hold = {}};
}

}  // namespace kestrow
