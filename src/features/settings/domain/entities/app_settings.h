#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrow {

// The user's settings: the two durations of a session and the two switches of the phase change.
// The record enforces no range: stored values may be anything a 64-bit integer holds.
//
// Equality compares the concrete type first, so a stored form derived from this record never
// equals a plain record with the same four values.
class AppSettings {
 public:
  struct Fields {
    std::int64_t focusDurationMinutes = 25;
    std::int64_t breakDurationMinutes = 5;
    bool soundEnabled = true;
    bool notificationsEnabled = true;
  };

  struct Changes {
    std::optional<std::int64_t> focusDurationMinutes{};
    std::optional<std::int64_t> breakDurationMinutes{};
    std::optional<bool> soundEnabled{};
    std::optional<bool> notificationsEnabled{};
  };

  AppSettings() = default;
  explicit AppSettings(const Fields& fields) : _fields(fields) {}
  AppSettings(const AppSettings&) = default;
  AppSettings& operator=(const AppSettings&) = default;
  virtual ~AppSettings() = default;

  std::int64_t focusDurationMinutes() const { return _fields.focusDurationMinutes; }
  std::int64_t breakDurationMinutes() const { return _fields.breakDurationMinutes; }
  bool soundEnabled() const { return _fields.soundEnabled; }
  bool notificationsEnabled() const { return _fields.notificationsEnabled; }
  const Fields& fields() const { return _fields; }

  // A plain record in which every value given replaces the receiver's, whatever the receiver's
  // own type.
  AppSettings copyWith(const Changes& changes) const;

  // "AppSettings(25, 5, true, true)", with the concrete type's name.
  std::string toString() const;

  bool operator==(const AppSettings& other) const;

 protected:
  virtual std::string typeLabel() const { return "AppSettings"; }

 private:
  Fields _fields;
};

}  // namespace kestrow
