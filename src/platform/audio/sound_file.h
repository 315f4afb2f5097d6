#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrow::platform {

// What a person's own sound file may be, to be rung as a bell: a regular file of at most 20 MB,
// in WAV, FLAC, Ogg Vorbis or MP3, of 1 to 8 channels at 1 to 384000 Hz, with at least one frame
// and at most 10 minutes of sound.
struct SoundFileLimits {
  static constexpr std::int64_t largestBytes = 20 * 1024 * 1024;
  static constexpr std::chrono::seconds longest = std::chrono::minutes(10);
  static constexpr int mostChannels = 8;
  static constexpr std::int64_t highestRate = 384'000;
  // Decoded, a sound is held whole in memory: ten minutes of 48 kHz stereo fit, and no more.
  static constexpr std::int64_t mostSamples = 64 * 1024 * 1024;
};

// Reads and decodes the sound file at `path` as a bell would, and says what makes it unfit, in a
// sentence that names the file; nothing when it can ring. Never blocks on what is not a regular
// file (a named pipe, a device): those are refused by what the path names before anything is
// opened for reading. Decoding a long file takes a while (up to a second for the longest).
std::optional<std::string> checkSoundFile(const std::string& path);

}  // namespace kestrow::platform
