#pragma once

#include <stdexcept>
#include <string>

namespace kestrow::platform {

// A sound that could not be played or stopped. `what()` reads "AudioPlayerError: " and the reason.
class AudioPlayerError final : public std::runtime_error {
 public:
  // Whether the sound itself is at fault (it cannot be read or decoded), so that another sound
  // would play, or the player (no sound server, a newer play, a hung server).
  enum class Cause { player, sound };

  explicit AudioPlayerError(const std::string& reason, Cause cause = Cause::player)
      : std::runtime_error("AudioPlayerError: " + reason), _reason(reason), _cause(cause) {}

  const std::string& reason() const { return _reason; }
  Cause cause() const { return _cause; }

 private:
  std::string _reason;
  Cause _cause;
};

}  // namespace kestrow::platform
