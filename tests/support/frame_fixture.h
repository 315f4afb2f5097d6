#pragma once

#include <memory>

#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "support/fake_time.h"
#include "support/in_memory_preference_store.h"

namespace kestrow::testing {

// A player that plays nothing and remembers how often it was asked.
class QuietPlayer final : public platform::AudioPlayer {
 public:
  int plays = 0;
  int stops = 0;
  QCoro::Task<> setReleaseMode(platform::ReleaseMode) override { co_return; }
  QCoro::Task<> play(platform::AssetSource) override {
    ++plays;
    co_return;
  }
  QCoro::Task<> stop() override {
    ++stops;
    co_return;
  }
};

// A notification centre that only keeps what was posted.
class QuietNotifications final : public platform::NotificationFacility {
 public:
  std::vector<std::string> titles;
  QCoro::Task<std::optional<bool>> initialize(platform::NotificationSettings, ResponseCallback) override {
    co_return true;
  }
  QCoro::Task<std::optional<bool>> requestPermissions(platform::NotificationPermissions) override {
    co_return true;
  }
  QCoro::Task<> show(int, std::string title, std::string, std::string, platform::NotificationDetails) override {
    titles.push_back(std::move(title));
    co_return;
  }
};

// The two state machines of the frame over in-memory preferences, quiet services and virtual time.
struct FrameFixture {
  std::shared_ptr<FakeTime> time = std::make_shared<FakeTime>();
  std::shared_ptr<InMemoryPreferenceStore> preferences = std::make_shared<InMemoryPreferenceStore>();
  std::shared_ptr<QuietPlayer> player = std::make_shared<QuietPlayer>();
  std::shared_ptr<QuietNotifications> notifications = std::make_shared<QuietNotifications>();
  std::shared_ptr<SettingsRepositoryImpl> repository =
      std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsLocalDataSourceImpl>(preferences));
  std::shared_ptr<SettingsBloc> settings = std::make_shared<SettingsBloc>(
      std::make_shared<GetSettingsUseCase>(repository), std::make_shared<UpdateSettingsUseCase>(repository));
  std::shared_ptr<TimerBloc> timer = std::make_shared<TimerBloc>(
      std::make_shared<CalculateChunksUseCase>(), std::make_shared<ManageTimerUseCase>(),
      std::make_shared<NotificationService>(notifications), std::make_shared<AudioService>(player, time), time, time);
};

}  // namespace kestrow::testing
