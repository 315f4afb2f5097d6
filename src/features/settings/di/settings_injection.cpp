/*
 * Wires the settings feature together as a chain: data source, repository, use cases, then
 * SettingsBloc. Each creation function fetches what it needs from the registry only when it runs,
 * and asks for the abstract types, so the concrete classes are named here alone in the chain.
 */
#include "features/settings/di/settings_injection.h"

#include <memory>

#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "platform/prefs/preference_store.h"

namespace kestrow {

void registerSettingsDependencies(platform::ServiceLocator& registry) {
  // The functions hold the registry by reference, so it must outlive every later resolution.
  registry.registerLazySingleton<SettingsLocalDataSource>([&registry] {
    return std::make_shared<SettingsLocalDataSourceImpl>(registry.get<platform::PreferenceStore>());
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
  // Each run of this function builds a new SettingsBloc with its own state and listeners.
  registry.registerFactory<SettingsBloc>([&registry] {
    auto getSettings = registry.get<GetSettingsUseCase>();
    auto updateSettings = registry.get<UpdateSettingsUseCase>();
    return std::make_shared<SettingsBloc>(std::move(getSettings), std::move(updateSettings));
  });
}

}  // namespace kestrow
