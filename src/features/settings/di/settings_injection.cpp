/*
 * Wires two parallel chains, one for the settings and one for the preferences, each running from
 * the preference store through data source, repository and use cases to a bloc. Every lambda looks
 * up what it needs only when it runs, so the order of the registrations does not matter, but
 * platform::PreferenceStore must be registered before anything here is first resolved.
 */
#include "features/settings/di/settings_injection.h"

#include <memory>

#include "features/settings/data/datasources/preferences_local_datasource.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/preferences_repository_impl.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/preferences_bloc.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "platform/prefs/preference_store.h"

namespace kestrow {

void registerSettingsDependencies(platform::ServiceLocator& registry) {
  // The lambdas hold the registry by reference, so it must outlive any later resolving.
  registry.registerLazySingleton<SettingsLocalDataSource>([&registry] {
    return std::make_shared<SettingsLocalDataSourceImpl>(registry.get<platform::PreferenceStore>());
  });
  // Keyed by the interface: a lookup asks for SettingsRepository, not for the Impl class.
  registry.registerLazySingleton<SettingsRepository>([&registry] {
    return std::make_shared<SettingsRepositoryImpl>(registry.get<SettingsLocalDataSource>());
  });
  registry.registerLazySingleton<GetSettingsUseCase>([&registry] {
    return std::make_shared<GetSettingsUseCase>(registry.get<SettingsRepository>());
  });
  registry.registerLazySingleton<UpdateSettingsUseCase>([&registry] {
    return std::make_shared<UpdateSettingsUseCase>(registry.get<SettingsRepository>());
  });
  // A factory, unlike PreferencesBloc below: each SettingsBloc keeps its own settings in force and
  // its own save listeners, so those who must see the same state have to share one instance.
  registry.registerFactory<SettingsBloc>([&registry] {
    auto getSettings = registry.get<GetSettingsUseCase>();
    auto updateSettings = registry.get<UpdateSettingsUseCase>();
    return std::make_shared<SettingsBloc>(std::move(getSettings), std::move(updateSettings));
  });

  // Kestrow's preferences: their own entry of the same store. One state machine for the whole run,
  // since the other features follow the preferences in force through it.
  registry.registerLazySingleton<PreferencesLocalDataSource>([&registry] {
    return std::make_shared<PreferencesLocalDataSourceImpl>(registry.get<platform::PreferenceStore>());
  });
  registry.registerLazySingleton<PreferencesRepository>([&registry] {
    return std::make_shared<PreferencesRepositoryImpl>(registry.get<PreferencesLocalDataSource>());
  });
  registry.registerLazySingleton<GetPreferencesUseCase>(
      [&registry] { return std::make_shared<GetPreferencesUseCase>(registry.get<PreferencesRepository>()); });
  registry.registerLazySingleton<UpdatePreferencesUseCase>([&registry] {
    return std::make_shared<UpdatePreferencesUseCase>(registry.get<PreferencesRepository>());
  });
  // A second instance would hold its own `_inForce` and miss the saves made through the first. It
  // is registered under its concrete type only, so a lookup of PreferencesInForce does not find it
  // through this line.
  registry.registerLazySingleton<PreferencesBloc>([&registry] {
    return std::make_shared<PreferencesBloc>(registry.get<GetPreferencesUseCase>(),
                                             registry.get<UpdatePreferencesUseCase>());
  });
}

}  // namespace kestrow
