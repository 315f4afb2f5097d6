#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "features/history/presentation/bloc/history_bloc.h"
#include "features/settings/data/datasources/preferences_local_datasource.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/preferences_repository_impl.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/preferences_bloc.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "support/fake_audio_player.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"
#include "support/in_memory_preference_store.h"
#include "support/listed_history.h"

namespace kestrow::testing {

// The state machines of the frame over in-memory preferences and history, fake back-ends and
// virtual time.
struct FrameFixture {
  std::shared_ptr<FakeTime> time = std::make_shared<FakeTime>();
  std::shared_ptr<InMemoryPreferenceStore> preferences = std::make_shared<InMemoryPreferenceStore>();
  std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
  std::shared_ptr<FakeNotificationFacility> notifications = std::make_shared<FakeNotificationFacility>();
  std::shared_ptr<SettingsRepositoryImpl> repository =
      std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsLocalDataSourceImpl>(preferences));
  std::shared_ptr<SettingsBloc> settings = std::make_shared<SettingsBloc>(
      std::make_shared<GetSettingsUseCase>(repository), std::make_shared<UpdateSettingsUseCase>(repository));
  // Kestrow's preferences, in their own entry of the same store; nothing is loaded yet.
  std::shared_ptr<PreferencesRepositoryImpl> preferencesRepository =
      std::make_shared<PreferencesRepositoryImpl>(
          std::make_shared<PreferencesLocalDataSourceImpl>(preferences));
  std::shared_ptr<PreferencesBloc> preferencesBloc =
      std::make_shared<PreferencesBloc>(std::make_shared<GetPreferencesUseCase>(preferencesRepository),
                                        std::make_shared<UpdatePreferencesUseCase>(preferencesRepository));
  std::shared_ptr<AudioService> audio = std::make_shared<AudioService>(player, time);
  // Wired as the program wires it: a notification stays up while its bell rings.
  std::shared_ptr<NotificationService> notificationService = std::make_shared<NotificationService>(
      notifications, time, [bell = std::weak_ptr(audio)]() -> std::optional<std::chrono::milliseconds> {
        const auto alive = bell.lock();
        return alive ? alive->ringingLeft() : std::nullopt;
      });
  std::shared_ptr<TimerBloc> timer =
      std::make_shared<TimerBloc>(std::make_shared<CalculateChunksUseCase>(), std::make_shared<ManageTimerUseCase>(),
                                  notificationService, audio, time, time);
  std::shared_ptr<ListedHistory> historyRepository = std::make_shared<ListedHistory>();
  // Days counted in UTC, so that what "today" is does not depend on the machine's zone.
  std::shared_ptr<HistoryBloc> history = std::make_shared<HistoryBloc>(
      [repository = historyRepository] { return repository; }, time, [] { return QTimeZone::utc(); });
};

}  // namespace kestrow::testing
