/*
 * Implements copying with changes, text form and equality for the settings record. Each of the
 * three lists the four fields by hand, so a new field has to be added to all of them, or it would
 * be reset by a copy or ignored in comparisons.
 */
#include "features/settings/domain/entities/app_settings.h"

#include <typeinfo>

namespace kestrow {

// Only an empty optional keeps the old value: an explicit false does replace true. Changing just
// the focus duration to 50 on a default record gives 50, 5, true, true.
AppSettings AppSettings::copyWith(const Changes& changes) const {
  return AppSettings(Fields{
      .focusDurationMinutes = changes.focusDurationMinutes.value_or(_fields.focusDurationMinutes),
      .breakDurationMinutes = changes.breakDurationMinutes.value_or(_fields.breakDurationMinutes),
      .soundEnabled = changes.soundEnabled.value_or(_fields.soundEnabled),
      .notificationsEnabled = changes.notificationsEnabled.value_or(_fields.notificationsEnabled),
  });
}

std::string AppSettings::toString() const {
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  return typeLabel() + "(" + std::to_string(_fields.focusDurationMinutes) + ", " +
         std::to_string(_fields.breakDurationMinutes) + ", " + flag(_fields.soundEnabled) + ", " +
         flag(_fields.notificationsEnabled) + ")";
}

bool AppSettings::operator==(const AppSettings& other) const {
  return typeid(*this) == typeid(other) &&
         _fields.focusDurationMinutes == other._fields.focusDurationMinutes &&
         _fields.breakDurationMinutes == other._fields.breakDurationMinutes &&
         _fields.soundEnabled == other._fields.soundEnabled &&
         _fields.notificationsEnabled == other._fields.notificationsEnabled;
}

}  // namespace kestrow
