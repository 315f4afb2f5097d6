#include "features/history/di/history_injection.h"

#include <QProcessEnvironment>

#include <cstdio>
#include <memory>

#include "features/history/data/datasources/history_location.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/data/repositories/waiting_history.h"
#include "features/history/presentation/bloc/history_bloc.h"
#include "platform/time/clock.h"
#include "platform/time/timers.h"

namespace kestrow {

void registerHistoryDependencies(platform::ServiceLocator& registry) {
  registry.registerLazySingleton<HistoryRepository>([&registry] {
    const auto environment = QProcessEnvironment::systemEnvironment();
    const auto prepared = prepareHistoryDatabasePath(environment);
    // A folder that cannot be made leaves the file unopenable, which the history then says.
    auto file = std::make_shared<HistoryRepositoryImpl>(prepared.ok() ? prepared.value()
                                                                      : historyDatabasePath(environment));
    // The phases the file cannot take wait beside the session.
    auto history = std::make_shared<WaitingHistory>(
        std::move(file), WaitingPhasesFile(waitingPhasesPath(environment)), registry.get<platform::Timers>(),
        [](const std::string& problem) {
          std::fprintf(stderr, "kestrow: %s\n", problem.c_str());
          std::fflush(stderr);
        });
    // An open page follows the phases that wait, as they are written later.
    history->setOnChange([&registry] {
      const auto page = registry.get<HistoryBloc>();
      if (page->wasRequested()) page->add(HistoryRequested{});
    });
    return history;
  });
  // One for the whole run: the history page and the settings page's clear share what it read.
  // The file opens when the history is first asked for, not when the machine is made.
  registry.registerLazySingleton<HistoryBloc>([&registry] {
    return std::make_shared<HistoryBloc>([&registry] { return registry.get<HistoryRepository>(); },
                                         registry.get<platform::Clock>());
  });
}

}  // namespace kestrow
