#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrow::platform {

// Holding other programs' notifications back while the person focuses, in the way the desktop
// offers it. Kestrow's own notifications still show while they are held.
class NotificationHold {
 public:
  virtual ~NotificationHold() = default;

  // Whether this desktop lets Kestrow hold notifications back: nothing while that is still being
  // found out, then true or false.
  virtual std::optional<bool> available() const = 0;
  // How, for the person (e.g. "KDE Plasma", "GNOME"); empty when not available.
  virtual std::string how() const = 0;
  [[nodiscard]] virtual std::shared_ptr<void> onAvailabilityKnown(std::function<void(bool available)> listener) = 0;

  // Holds them back until `release`; a second hold is the same hold. Nothing happens where it is
  // not available.
  virtual void hold() = 0;
  // Puts back what `hold` changed; nothing when nothing is held.
  virtual void release() = 0;
  virtual bool held() const = 0;

  // What `hold` is about to change, in words a later run's `putBack` understands, read just before
  // holding: should Kestrow end without releasing (a crash, kill -9), the next start puts it back.
  // Empty where nothing outlives Kestrow (the desktop ends a hold when its holder goes).
  virtual std::string putBackNote() const { return {}; }
  // Puts back what an earlier run noted (`putBackNote`) and never released; a note this hold does
  // not understand is left alone.
  virtual void putBack(const std::string& note) { (void)note; }
};

// Whether the desktop itself holds notifications back right now (during a presentation or while
// the screen is shared), as it announces it.
class DesktopQuiet {
 public:
  virtual ~DesktopQuiet() = default;
  virtual bool quiet() const = 0;
  // Called with the new value each time it changes, for as long as the handle is held.
  [[nodiscard]] virtual std::shared_ptr<void> onQuietChanged(std::function<void(bool quiet)> listener) = 0;
};

}  // namespace kestrow::platform
