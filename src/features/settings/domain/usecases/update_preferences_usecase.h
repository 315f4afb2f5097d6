/*
 * Hands a whole set of preferences to the repository, whose failure reaches whoever awaits the
 * task.
 */
#pragma once

#include <memory>

#include "features/settings/domain/repositories/preferences_repository.h"

namespace kestrow {

class UpdatePreferencesUseCase {
 public:
  explicit UpdatePreferencesUseCase(std::shared_ptr<PreferencesRepository> repository)
      : _repository(std::move(repository)) {}

  // The repository's pending result, as it is.
  QCoro::Task<Preferences> call(Preferences preferences) const {
    // Already this call's own copy, so it is moved on.
    return _repository->updatePreferences(std::move(preferences));
  }

 private:
  std::shared_ptr<PreferencesRepository> _repository;
};

}  // namespace kestrow
