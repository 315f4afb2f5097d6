#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "features/settings/domain/entities/app_settings.h"

namespace kestrow {

// Where the settings come from and go to. Storage problems arrive as CacheFailure; nothing above
// sees a storage type. Results are shared records whose concrete type is kept (the stored form
// stays the stored form).
class SettingsRepository {
 public:
  virtual ~SettingsRepository() = default;
  virtual QCoro::Task<std::shared_ptr<const AppSettings>> getSettings() = 0;
  virtual QCoro::Task<std::shared_ptr<const AppSettings>> updateSettings(AppSettings settings) = 0;
};

}  // namespace kestrow
