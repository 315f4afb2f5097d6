#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/state/subscription.h"

namespace kestrow {

// Which of the desktop's signals about the person at the desk work on this machine, for the
// screens that say so. Each is nothing while it is still being found out, then true or false.
struct DeskSignals {
  // No input for a while, and input again; `idleFrom` names where it comes from (shown to the
  // person, e.g. "XSync" or "GNOME"), empty when nothing gives it.
  std::optional<bool> idle{};
  std::string idleFrom;
  // The screen locked and unlocked.
  std::optional<bool> lock{};
  // The machine going to sleep and waking.
  std::optional<bool> sleep{};
  // Holding other programs' notifications back during focus; `doNotDisturbFrom` names how
  // (e.g. "KDE Plasma" or "GNOME"), empty when the desktop offers no way.
  std::optional<bool> doNotDisturb{};
  std::string doNotDisturbFrom;

  bool operator==(const DeskSignals&) const = default;
};

// The desk signals as found, for the features that show them without reaching into the platform.
class DeskSignalsInForce {
 public:
  virtual ~DeskSignalsInForce() = default;
  virtual DeskSignals deskSignals() const = 0;
  // Calls `changed` whenever what is found changes, for as long as the subscription is kept.
  [[nodiscard]] virtual platform::Subscription watchDeskSignals(std::function<void()> changed) = 0;
};

}  // namespace kestrow
