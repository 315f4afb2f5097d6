/*
 * Forwards a request for the settings to the repository it shares, adding no step of its own, so a
 * failure reaches the awaiting caller unchanged.
 */
#pragma once

#include <memory>

#include "features/settings/domain/repositories/settings_repository.h"

namespace kestrow {

class GetSettingsUseCase {
 public:
  explicit GetSettingsUseCase(std::shared_ptr<SettingsRepository> repository)
      : _repository(std::move(repository)) {}

  // The repository's pending result, as it is.
  QCoro::Task<std::shared_ptr<const AppSettings>> call() const { return _repository->getSettings(); }

 private:
  std::shared_ptr<SettingsRepository> _repository;
};

}  // namespace kestrow
