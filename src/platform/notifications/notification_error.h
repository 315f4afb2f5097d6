#pragma once

#include <stdexcept>
#include <string>

namespace kestrow::platform {

// A notification could not be handed to the desktop. `what()` reads "NotificationError: " and
// the reason.
class NotificationError final : public std::runtime_error {
 public:
  explicit NotificationError(const std::string& reason)
      : std::runtime_error("NotificationError: " + reason) {}
};

}  // namespace kestrow::platform
