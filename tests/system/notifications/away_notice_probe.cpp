// Runs a focus phase through the real notification service on the session bus until the person
// comes back to it after twelve minutes away, so that the timer posts its notice of time away, and
// reports on stdout "posted" once the server has the notice, then what a press of one of its
// buttons did: "asked resume" or "asked stop" when the session resumed or stopped, "asked
// restartPhase" for the steering. Ends after the first press, or with status 1 when none comes
// within 30 s. The phase's clock is virtual (twelve minutes pass at once); its timers are real.
// usage: away_notice_probe
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/notifications/freedesktop_notification_facility.h"
#include "platform/time/timers.h"
#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/fake_time.h"

namespace {

using namespace std::chrono_literals;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void done(const std::string& line) {
  say(line);
  // Once the close that follows a press has gone out.
  QTimer::singleShot(500, qApp, [] { QCoreApplication::exit(0); });
}

class ReportingSteering final : public kestrow::SessionSteering {
 public:
  void skip() override { done("asked skip"); }
  void extend(std::int64_t minutes) override { done("asked extend " + std::to_string(minutes)); }
  void startNext() override { done("asked startNext"); }
  void restartPhase() override { done("asked restartPhase"); }
};

// The real facility, saying "posted" once the server has taken the notice.
class SayingPosted final : public kestrow::platform::NotificationFacility {
 public:
  explicit SayingPosted(std::shared_ptr<kestrow::platform::NotificationFacility> real) : _real(std::move(real)) {}
  QCoro::Task<std::optional<bool>> initialize(kestrow::platform::NotificationSettings settings,
                                              ResponseCallback onResponse) override {
    return _real->initialize(std::move(settings), std::move(onResponse));
  }
  QCoro::Task<std::optional<bool>> requestPermissions(kestrow::platform::NotificationPermissions permissions) override {
    return _real->requestPermissions(permissions);
  }
  QCoro::Task<> show(int id, std::string title, std::string body, std::string payload,
                     kestrow::platform::NotificationDetails details) override {
    co_await _real->show(id, std::move(title), std::move(body), std::move(payload), std::move(details));
    say("posted");
  }

 private:
  std::shared_ptr<kestrow::platform::NotificationFacility> _real;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  auto time = std::make_shared<kestrow::testing::FakeTime>();
  auto timers = std::make_shared<kestrow::platform::QtTimers>();
  auto facility =
      std::make_shared<SayingPosted>(std::make_shared<kestrow::platform::FreedesktopNotificationFacility>());
  // As while the bell rings for ten minutes: the notice stays up, however slowly the test gets to
  // its button.
  auto service = std::make_shared<kestrow::NotificationService>(
      facility, timers, []() -> std::optional<std::chrono::milliseconds> { return std::chrono::minutes(10); },
      std::chrono::seconds(10));
  auto audio = std::make_shared<kestrow::AudioService>(std::make_shared<kestrow::testing::FakeAudioPlayer>(), timers);
  auto timer = std::make_shared<kestrow::TimerBloc>(std::make_shared<kestrow::CalculateChunksUseCase>(),
                                                    std::make_shared<kestrow::ManageTimerUseCase>(), service, audio,
                                                    time, timers);
  timer->setSteering(std::make_shared<ReportingSteering>());
  bool noticed = false;
  const auto states = timer->subscribe([&noticed](const kestrow::TimerState& state) {
    if (state.awayPause && state.awayPause->backAt) noticed = true;
    if (!noticed) return;
    if (state.status == kestrow::TimerStatus::running) done("asked resume");
    if (state.status == kestrow::TimerStatus::initial) done("asked stop");
  });
  try {
    kestrow::testing::awaitTask(service->initialize());
    timer->add(kestrow::TimerStarted{50, kestrow::AppSettings({.soundEnabled = false, .notificationsEnabled = true})});
    kestrow::testing::FakeTime::settle();
    // Away from the third minute on, known at the fifteenth; back at once.
    time->advance(15min);
    timer->add(kestrow::TimerPersonAway{kestrow::AwayReason::idle, time->now().add(-12min), time->monotonic() - 12min});
    timer->add(kestrow::TimerPersonBack{});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "away_notice_probe: %s\n", error.what());
    return 2;
  }
  QTimer::singleShot(30'000, &app, [] {
    std::fprintf(stderr, "away_notice_probe: no button was pressed\n");
    QCoreApplication::exit(1);
  });
  return app.exec();
}
