#pragma once

#include <cstdint>
#include <string>

#include "core/bells/built_in_bells.h"

namespace kestrow {

// Which bell rings at a phase change, how loud and for how long, as the audio service takes it:
// the same fields as the preferences' BellPreference, which the services may not include (the
// settings feature turns one into the other: bellChoiceOf). The defaults ring as Kestrow always
// has: its own bell, at the stream's full volume, looping for 15 seconds.
struct BellChoice {
  enum class Length { once, fifteenSeconds, untilStopped };

  static constexpr std::int64_t loudestPercent = 100;

  // One of Kestrow's own bells (built_in_bells.h), by id.
  std::string builtIn = std::string(defaultBellId);
  // A sound file of the person's own, an absolute path; when set, it rings instead of `builtIn`.
  std::string file = {};
  // Of Kestrow's own stream, 0 to 100; values outside are taken as the nearest end.
  std::int64_t volumePercent = loudestPercent;
  Length length = Length::fifteenSeconds;

  bool operator==(const BellChoice&) const = default;
};

}  // namespace kestrow
