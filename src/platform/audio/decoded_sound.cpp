#include "platform/audio/decoded_sound.h"

#include <memory>

#include "platform/audio/audio_player_error.h"
#include "platform/audio/sound_libraries.h"

namespace kestrow::platform {
namespace {

struct HandleDeleter {
  const SoundLibraries* lib;
  void operator()(mpg123_handle* handle) const { lib->mpg123_delete(handle); }
};

[[noreturn]] void fail(const std::string& what, const SoundLibraries* lib = nullptr,
                       mpg123_handle* handle = nullptr) {
  throw AudioPlayerError(
      "the sound cannot be decoded: " + what +
      (handle != nullptr ? std::string(" (") + lib->mpg123_strerror(handle) + ")" : std::string()));
}

}  // namespace

DecodedSound decodeMpegAudio(const QByteArray& encoded) {
  const SoundLibraries* libraries = soundLibraries();
  if (libraries == nullptr) fail("the decoder library cannot start");
  const SoundLibraries& lib = *libraries;
  // Initialising is needed only by library versions before 1.27 and is harmless after.
  static const int initialised = lib.mpg123_init();
  if (initialised != MPG123_OK) fail("the decoder library cannot start");

  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle(lib.mpg123_new(nullptr, &error),
                                                       HandleDeleter{libraries});
  if (!handle) fail("no decoder");
  lib.mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // 16-bit samples at whatever rate and channel count the sound has.
  lib.mpg123_format_none(handle.get());
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  lib.mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    lib.mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  if (lib.mpg123_open_feed(handle.get()) != MPG123_OK)
    fail("the decoder cannot open", libraries, handle.get());
  if (lib.mpg123_feed(handle.get(), reinterpret_cast<const unsigned char*>(encoded.constData()),
                      static_cast<std::size_t>(encoded.size())) != MPG123_OK) {
    fail("the decoder refuses the data", libraries, handle.get());
  }

  DecodedSound sound;
  std::vector<unsigned char> block(64 * 1024);
  for (;;) {
    std::size_t done = 0;
    const int result = lib.mpg123_read(handle.get(), block.data(), block.size(), &done);
    if (done > 0) {
      const auto* begin = reinterpret_cast<const std::int16_t*>(block.data());
      sound.samples.insert(sound.samples.end(), begin, begin + done / sizeof(std::int16_t));
    }
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      lib.mpg123_getformat(handle.get(), &rate, &channels, &encoding);
      if (!sound.samples.empty() && (rate != static_cast<long>(sound.rate) || channels != sound.channels)) {
        fail("its format changes midway");
      }
      if (rate <= 0 || channels < 1 || channels > 2 || encoding != MPG123_ENC_SIGNED_16) {
        fail("its format is not one that can be played");
      }
      sound.rate = static_cast<std::uint32_t>(rate);
      sound.channels = static_cast<std::uint8_t>(channels);
      continue;
    }
    // Everything was fed at once, so asking for more means the end has been reached.
    if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
    if (result != MPG123_OK) fail("the data is damaged", libraries, handle.get());
  }
  if (sound.rate == 0) fail("it holds no audio");
  // A last frame cut short leaves half a frame of samples; it would shift the channels on a loop.
  sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.channels);
  // Checked after the trim: a loop over no whole frame would never get past its end.
  if (sound.samples.empty()) fail("it holds no audio");
  return sound;
}

}  // namespace kestrow::platform
