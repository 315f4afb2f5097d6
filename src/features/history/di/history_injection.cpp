#include "features/history/di/history_injection.h"

#include <QProcessEnvironment>

#include <memory>

#include "features/history/data/datasources/history_location.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/presentation/bloc/history_bloc.h"
#include "platform/time/clock.h"

namespace kestrow {

void registerHistoryDependencies(platform::ServiceLocator& registry) {
  registry.registerLazySingleton<HistoryRepository>([] {
    const auto environment = QProcessEnvironment::systemEnvironment();
    const auto prepared = prepareHistoryDatabasePath(environment);
    // A folder that cannot be made leaves the file unopenable, which the history then says.
    return std::make_shared<HistoryRepositoryImpl>(prepared.ok() ? prepared.value()
                                                                 : historyDatabasePath(environment));
  });
  // One for the whole run: the history page and the settings page's clear share what it read.
  // The file opens when the history is first asked for, not when the machine is made.
  registry.registerLazySingleton<HistoryBloc>([&registry] {
    return std::make_shared<HistoryBloc>([&registry] { return registry.get<HistoryRepository>(); },
                                         registry.get<platform::Clock>());
  });
}

}  // namespace kestrow
