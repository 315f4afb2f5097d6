/*
 * Runs the timer feature's registrations against a service locator filled with fakes, then checks
 * which objects are shared and plays one session through. The audio service, the clock and the
 * timers all hold one FakeTime, so a single advance moves them together. The notification service
 * has a separate FakeTime, which that advance does not touch.
 */
#include "features/timer/di/timer_injection.h"

#include <gtest/gtest.h>

#include "features/timer/data/repositories/timer_repository_impl.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "support/fake_audio_player.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"

namespace kestrow {
namespace {

TEST(TimerInjection, StateMachinesAreNewEachTimeAndShareTheServices) {
  platform::ServiceLocator registry;
  int notificationServicesMade = 0;
  registry.registerLazySingleton<NotificationService>([&] {
    ++notificationServicesMade;
    return std::make_shared<NotificationService>(std::make_shared<testing::FakeNotificationFacility>(),
                                                 std::make_shared<testing::FakeTime>());
  });
  auto time = std::make_shared<testing::FakeTime>();
  registry.registerLazySingleton<AudioService>(
      [time] { return std::make_shared<AudioService>(std::make_shared<testing::FakeAudioPlayer>(), time); });
  registry.registerLazySingleton<platform::Clock>([time] { return time; });
  registry.registerLazySingleton<platform::Timers>([time] { return time; });

  registerTimerDependencies(registry);
  EXPECT_TRUE(registry.isRegistered<TimerRepository>());
  EXPECT_TRUE(registry.isRegistered<TimerLocalDataSource>());

  const auto first = registry.get<TimerBloc>();
  const auto second = registry.get<TimerBloc>();
  EXPECT_NE(first, second);
  // Exactly one: zero would mean neither bloc had asked for the service, two that each had been
  // given its own.
  EXPECT_EQ(notificationServicesMade, 1);
  EXPECT_EQ(registry.get<CalculateChunksUseCase>(), registry.get<CalculateChunksUseCase>());
  EXPECT_EQ(first->state(), TimerState::initial());

  // The machine counts on the registered clock and timers: a one-minute session ends when that
  // clock has moved a minute on.
  first->add(TimerStarted{1, AppSettings()});
  testing::FakeTime::settle();
  EXPECT_EQ(first->state().status, TimerStatus::running);
  // One second past the 60 of a one-minute session, so the check does not rest on the exact
  // boundary.
  time->advance(std::chrono::seconds(61));
  EXPECT_EQ(first->state().status, TimerStatus::completed);

  // The registry already holds these types, so a repeated call has to throw instead of quietly
  // replacing them.
  EXPECT_THROW(registerTimerDependencies(registry), platform::ServiceLocatorError);
}

}  // namespace
}  // namespace kestrow
