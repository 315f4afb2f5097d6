/*
 * Wires up the timer by registering builders that look up their dependencies only when they run,
 * so the order of these calls does not matter as long as everything is registered before the first
 * lookup. The data source, the repository and the two use cases are shared singletons, while the
 * state machine comes from a factory that builds a new one per request.
 */
#include "features/timer/di/timer_injection.h"

#include <memory>

#include "features/timer/data/repositories/timer_repository_impl.h"
#include "features/timer/presentation/bloc/timer_bloc.h"

namespace kestrow {

void registerTimerDependencies(platform::ServiceLocator& registry) {
  registry.registerLazySingleton<TimerLocalDataSource>([] { return std::make_shared<TimerLocalDataSourceImpl>(TimerLocalDataSourceImpl::defaultPath()); });
  // The builder holds the registry by reference, so the registry must outlive it.
  registry.registerLazySingleton<TimerRepository>([&registry] {
    return std::make_shared<TimerRepositoryImpl>(registry.get<TimerLocalDataSource>());
  });
  registry.registerLazySingleton<CalculateChunksUseCase>([] { return std::make_shared<CalculateChunksUseCase>(); });
  registry.registerLazySingleton<ManageTimerUseCase>([] { return std::make_shared<ManageTimerUseCase>(); });
  registry.registerFactory<TimerBloc>([&registry] {
    auto calculateChunks = registry.get<CalculateChunksUseCase>();
    auto manageTimer = registry.get<ManageTimerUseCase>();
    auto notificationService = registry.get<NotificationService>();
    auto audioService = registry.get<AudioService>();
    return std::make_shared<TimerBloc>(std::move(calculateChunks), std::move(manageTimer),
                                       std::move(notificationService), std::move(audioService),
                                       registry.get<platform::Clock>(), registry.get<platform::Timers>());
  });
}

}  // namespace kestrow
