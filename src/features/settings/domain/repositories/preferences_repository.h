#pragma once

#include <QCoro/QCoroTask>

#include "features/settings/domain/entities/preferences.h"
#include "features/settings/domain/entities/preferences_reading.h"

namespace kestrow {

// Where Kestrow's preferences come from and go to. A read never fails: what cannot be read is
// reported in the reading and replaced by its default. A save that could not be stored fails with
// CacheFailure and leaves the stored entry as it was.
class PreferencesRepository {
 public:
  virtual ~PreferencesRepository() = default;
  virtual QCoro::Task<PreferencesReading> getPreferences() = 0;
  virtual QCoro::Task<Preferences> updatePreferences(Preferences preferences) = 0;
};

}  // namespace kestrow
