// Posts the notification that announces a break, with the buttons that steer it, through the
// real notification service on the session bus, and reports on stdout what a press asked of the
// session: "posted" once the server has the notification, then "callback" for the poster's own
// callback and "asked skip", "asked extend 5" or "asked startNext" for the steering. Ends after
// the first press, or with status 1 when none comes within 30 s.
// usage: notification_action_probe [waiting]
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/services/notification_service.h"
#include "features/timer/presentation/steering/session_steering.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/time/timers.h"
#include "support/await_task.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class ReportingSteering final : public kestrow::SessionSteering {
 public:
  void skip() override { done("asked skip"); }
  void extend(std::int64_t minutes) override { done("asked extend " + std::to_string(minutes)); }
  void startNext() override { done("asked startNext"); }
  void restartPhase() override { done("asked restartPhase"); }

 private:
  static void done(const std::string& line) {
    say(line);
    // Once the close that follows a press has gone out.
    QTimer::singleShot(500, qApp, [] { QCoreApplication::exit(0); });
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const bool waiting = argc > 1 && std::strcmp(argv[1], "waiting") == 0;
  auto facility = std::make_shared<kestrow::platform::FreedesktopNotificationFacility>();
  // As while the bell rings for ten minutes: the notification stays up, however slowly the test
  // gets to its button.
  kestrow::NotificationService service(
      facility, std::make_shared<kestrow::platform::QtTimers>(),
      []() -> std::optional<std::chrono::milliseconds> { return std::chrono::minutes(10); }, std::chrono::seconds(10));
  auto steering = std::make_shared<ReportingSteering>();
  try {
    kestrow::testing::awaitTask(service.initialize());
    kestrow::testing::awaitTask(service.showPhaseNotification(
        waiting ? "Break time" : "Break started",
        waiting ? "Take a short break before your next focus block." : "Your Break phase is now active.", true,
        [] { say("callback"); },
        kestrow::phaseNotificationActions(kestrow::SessionPhaseType::breakTime, waiting, steering)));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "notification_action_probe: %s\n", error.what());
    return 2;
  }
  say("posted");
  QTimer::singleShot(30'000, &app, [] {
    std::fprintf(stderr, "notification_action_probe: no button was pressed\n");
    QCoreApplication::exit(1);
  });
  return app.exec();
}
