#pragma once

#include <stdexcept>
#include <string>

namespace kestrow::platform {

// A sound that could not be played or stopped. `what()` reads "AudioPlayerError: " and the reason.
class AudioPlayerError final : public std::runtime_error {
 public:
  explicit AudioPlayerError(const std::string& reason)
      : std::runtime_error("AudioPlayerError: " + reason) {}
};

}  // namespace kestrow::platform
