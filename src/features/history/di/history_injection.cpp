#include "features/history/di/history_injection.h"

#include <QProcessEnvironment>

#include <memory>

#include "features/history/data/datasources/history_location.h"
#include "features/history/data/repositories/history_repository_impl.h"

namespace kestrow {

void registerHistoryDependencies(platform::ServiceLocator& registry) {
  registry.registerLazySingleton<HistoryRepository>([] {
    const auto environment = QProcessEnvironment::systemEnvironment();
    const auto prepared = prepareHistoryDatabasePath(environment);
    // A folder that cannot be made leaves the file unopenable, which the history then says.
    return std::make_shared<HistoryRepositoryImpl>(prepared.ok() ? prepared.value()
                                                                 : historyDatabasePath(environment));
  });
}

}  // namespace kestrow
