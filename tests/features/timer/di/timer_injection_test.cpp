#include "features/timer/di/timer_injection.h"

#include <gtest/gtest.h>

#include "features/timer/data/repositories/timer_repository_impl.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "support/fake_time.h"

namespace kestrow {
namespace {

class SilentPlayer final : public platform::AudioPlayer {
 public:
  QCoro::Task<> setReleaseMode(platform::ReleaseMode) override { co_return; }
  QCoro::Task<> play(platform::AssetSource) override { co_return; }
  QCoro::Task<> stop() override { co_return; }
};

class NoNotifications final : public platform::NotificationFacility {
 public:
  QCoro::Task<std::optional<bool>> initialize(platform::NotificationSettings, ResponseCallback) override {
    co_return true;
  }
  QCoro::Task<std::optional<bool>> requestPermissions(platform::NotificationPermissions) override {
    co_return true;
  }
  QCoro::Task<> show(int, std::string, std::string, std::string, platform::NotificationDetails) override {
    co_return;
  }
};

TEST(TimerInjection, StateMachinesAreNewEachTimeAndShareTheServices) {
  platform::ServiceLocator registry;
  int notificationServicesMade = 0;
  registry.registerLazySingleton<NotificationService>([&] {
    ++notificationServicesMade;
    return std::make_shared<NotificationService>(std::make_shared<NoNotifications>());
  });
  auto time = std::make_shared<testing::FakeTime>();
  registry.registerLazySingleton<AudioService>(
      [time] { return std::make_shared<AudioService>(std::make_shared<SilentPlayer>(), time); });

  registerTimerDependencies(registry);
  EXPECT_TRUE(registry.isRegistered<TimerRepository>());
  EXPECT_TRUE(registry.isRegistered<TimerLocalDataSource>());

  const auto first = registry.get<TimerBloc>();
  const auto second = registry.get<TimerBloc>();
  EXPECT_NE(first, second);
  EXPECT_EQ(notificationServicesMade, 1);
  EXPECT_EQ(registry.get<CalculateChunksUseCase>(), registry.get<CalculateChunksUseCase>());
  EXPECT_EQ(first->state(), TimerState::initial());

  EXPECT_THROW(registerTimerDependencies(registry), platform::ServiceLocatorError);
}

}  // namespace
}  // namespace kestrow
