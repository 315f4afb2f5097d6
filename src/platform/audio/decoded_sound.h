#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrow::platform {

// A sound decoded once into memory, so that it can start at once and loop without a seam: signed
// 16-bit samples, channels interleaved.
struct DecodedSound {
  std::uint32_t rate = 0;
  std::uint8_t channels = 0;
  std::vector<std::int16_t> samples;

  std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
  std::size_t frameBytes() const { return channels * sizeof(std::int16_t); }
};

// Decodes MPEG audio (an MP3 file's bytes). The encoder's delay and padding are left out when the
// file says how long they are, so a loop joins end to start without a gap. Throws
// AudioPlayerError when the bytes hold no decodable sound.
DecodedSound decodeMpegAudio(const QByteArray& encoded);

// Reads and decodes a person's own sound file (WAV, FLAC, Ogg Vorbis or MP3, with libsndfile),
// within SoundFileLimits (sound_file.h). Throws AudioPlayerError with the cause `sound` and a
// reason that names the file when it cannot be read, is not a regular file or does not fit.
DecodedSound decodeSoundFile(const std::string& path);

}  // namespace kestrow::platform
