#include "features/settings/di/settings_injection.h"

#include <memory>

#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "core/services/window_service.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "platform/notifications/shared_notification_facility.h"
#include "platform/prefs/qsettings_preference_store.h"
#include "platform/window/shared_main_window.h"

namespace kestrow {

QCoro::Task<> registerSettingsDependencies(platform::ServiceLocator& registry) {
  using platform::PreferenceStore;
  if (!registry.isRegistered<PreferenceStore>()) {
    std::shared_ptr<PreferenceStore> store = co_await platform::QSettingsPreferenceStore::load();
    registry.registerLazySingleton<PreferenceStore>([store] { return store; });
  }

  // The desktop services may have been registered before (by tests, or a host with its own
  // back-ends); those registrations stay and are the ones used.
  if (!registry.isRegistered<WindowService>()) {
    registry.registerLazySingleton<WindowService>(
        [] { return std::make_shared<WindowService>(platform::sharedWindowManager()); });
  }
  if (!registry.isRegistered<NotificationService>()) {
    registry.registerLazySingleton<NotificationService>(
        [] { return std::make_shared<NotificationService>(platform::sharedNotificationFacility()); });
  }
  if (!registry.isRegistered<AudioService>()) {
    registry.registerLazySingleton<AudioService>([] { return std::make_shared<AudioService>(); });
  }

  registry.registerLazySingleton<SettingsLocalDataSource>([&registry] {
    return std::make_shared<SettingsLocalDataSourceImpl>(registry.get<PreferenceStore>());
  });
  registry.registerLazySingleton<SettingsRepository>([&registry] {
    return std::make_shared<SettingsRepositoryImpl>(registry.get<SettingsLocalDataSource>());
  });
  registry.registerLazySingleton<GetSettingsUseCase>([&registry] {
    return std::make_shared<GetSettingsUseCase>(registry.get<SettingsRepository>());
  });
  registry.registerLazySingleton<UpdateSettingsUseCase>([&registry] {
    return std::make_shared<UpdateSettingsUseCase>(registry.get<SettingsRepository>());
  });
  registry.registerFactory<SettingsBloc>([&registry] {
    auto getSettings = registry.get<GetSettingsUseCase>();
    auto updateSettings = registry.get<UpdateSettingsUseCase>();
    return std::make_shared<SettingsBloc>(std::move(getSettings), std::move(updateSettings));
  });
}

}  // namespace kestrow
