/*
 * Forwards a preferences read to the repository with no handling of its own, so problems arrive
 * inside the reading.
 */
#pragma once

#include <memory>

#include "features/settings/domain/repositories/preferences_repository.h"

namespace kestrow {

class GetPreferencesUseCase {
 public:
  explicit GetPreferencesUseCase(std::shared_ptr<PreferencesRepository> repository)
      : _repository(std::move(repository)) {}

  // The repository's pending reading, as it is.
  QCoro::Task<PreferencesReading> call() const { return _repository->getPreferences(); }

 private:
  // Must not be null: call() dereferences it without a check.
  std::shared_ptr<PreferencesRepository> _repository;
};

}  // namespace kestrow
