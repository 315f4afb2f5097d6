/*
 * Hands new settings to the shared repository and returns its task without awaiting it.
 */
#pragma once

#include <memory>

#include "features/settings/domain/repositories/settings_repository.h"

namespace kestrow {

class UpdateSettingsUseCase {
 public:
  explicit UpdateSettingsUseCase(std::shared_ptr<SettingsRepository> repository)
      : _repository(std::move(repository)) {}

  // The repository's pending result, as it is.
  QCoro::Task<std::shared_ptr<const AppSettings>> call(AppSettings settings) const {
    // AppSettings declares copy operations and no move, so this passes a copy on.
    return _repository->updateSettings(std::move(settings));
  }

 private:
  std::shared_ptr<SettingsRepository> _repository;
};

}  // namespace kestrow
