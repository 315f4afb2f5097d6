/*
 * Turns the file a path names into 16-bit samples held whole in memory, or throws an
 * AudioPlayerError that says why it cannot be the bell. The path is checked first, then the file
 * is read in one go, and libsndfile decodes that copy through the callbacks over Bytes. The header
 * is held against SoundFileLimits before decoding, and the frames really decoded are counted
 * against the same bounds. checkSoundFile runs the same decode and keeps just the refusal's
 * sentence.
 */
#include "platform/audio/sound_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <variant>

#include "platform/audio/audio_player_error.h"
#include "platform/audio/decoded_sound.h"
#include "platform/audio/sound_libraries.h"
#include "platform/support/small_file.h"

namespace kestrow::platform {
namespace {

[[noreturn]] void refuse(const std::string& message) {
  throw AudioPlayerError(message, AudioPlayerError::Cause::sound);
}

// The file's bytes, read once into memory, as libsndfile reads them.
struct Bytes {
  // Borrowed: the string, which lives in decodeSoundFile's `read`, must outlive the SNDFILE that
  // reads through it.
  const std::string* data;
  // Stays from 0 to the size: seek refuses to leave that range and readBytes stops at its end.
  sf_count_t at = 0;
};

sf_count_t length(void* self) { return static_cast<sf_count_t>(static_cast<Bytes*>(self)->data->size()); }

sf_count_t seek(sf_count_t offset, int whence, void* self) {
  auto& bytes = *static_cast<Bytes*>(self);
  const auto size = static_cast<sf_count_t>(bytes.data->size());
  // SEEK_SET counts from here. With 100 bytes and `at` 40, SEEK_CUR by -50 fails, since -50 is
  // below -40; comparing before adding also keeps a huge offset from overflowing.
  sf_count_t from = 0;
  if (whence == SEEK_CUR) from = bytes.at;
  if (whence == SEEK_END) from = size;
  // Kept within the bytes; a seek that would leave them fails and moves nothing.
  if (offset < -from || offset > size - from) return -1;
  bytes.at = from + offset;
  return bytes.at;
}

sf_count_t readBytes(void* into, sf_count_t count, void* self) {
  auto& bytes = *static_cast<Bytes*>(self);
  const auto size = static_cast<sf_count_t>(bytes.data->size());
  // A read past the end is cut short: 16 bytes asked for at 90 of 100 give 10, and the next read
  // gives 0.
  const sf_count_t taken = std::clamp<sf_count_t>(count, 0, size - bytes.at);
  std::memcpy(into, bytes.data->data() + bytes.at, static_cast<std::size_t>(taken));
  bytes.at += taken;
  return taken;
}

sf_count_t writeBytes(const void*, sf_count_t, void*) { return 0; }

sf_count_t tell(void* self) { return static_cast<Bytes*>(self)->at; }

bool playableFormat(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_MPEG:
      return true;
    case SF_FORMAT_OGG:
      // Ogg is a container that may hold other codecs, so the subtype decides too.
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    default:
      return false;
  }
}

// libsndfile keeps the reason an open failed in one place for the whole process.
std::mutex& openLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

DecodedSound decodeSoundFile(const std::string& path) {
  const auto unfit = [&path](const std::string& reason) { refuse(path + " cannot be the bell: " + reason); };
  if (path.empty()) refuse("No sound file is named");
  // C file calls stop at a NUL, so the path opened would be shorter than the one named.
  if (path.find('\0') != std::string::npos) {
    std::string shown = path;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    refuse(shown + " cannot be the bell: its name holds a NUL character");
  }
  if (path.front() != '/') unfit("a sound file is named by its full path, from /");

  const SmallFileRead read = readSmallFile(path, SoundFileLimits::largestBytes, "the bell (20 MB at most)");
  if (std::holds_alternative<NoFile>(read)) unfit("there is no such file");
  if (const auto* problem = std::get_if<FileProblem>(&read)) refuse(problem->message);
  const std::string& contents = std::get<std::string>(read);
  if (contents.empty()) unfit("the file is empty");

  const SoundFileLibrary* library = soundFileLibrary();
  if (library == nullptr) unfit("the sound file library (libsndfile) cannot start");
  const SoundFileLibrary& lib = *library;

  Bytes bytes{&contents};
  SF_VIRTUAL_IO io{&length, &seek, &readBytes, &writeBytes, &tell};
  SF_INFO info{};
  SNDFILE* file = nullptr;
  {
    // Held across both the open and sf_strerror(nullptr): a failed open on another thread in
    // between would replace the reason. The throw releases it.
    const std::lock_guard lock(openLock());
    file = lib.sf_open_virtual(&io, SFM_READ, &info, &bytes);
    if (file == nullptr) {
      unfit(std::string("it is not a sound in WAV, FLAC, Ogg Vorbis or MP3 (") + lib.sf_strerror(nullptr) +
            ")");
    }
  }
  // Closes the file on the throws below as well; declared after `bytes`, it is destroyed before
  // them.
  struct Closer {
    const SoundFileLibrary& lib;
    SNDFILE* file;
    ~Closer() { lib.sf_close(file); }
  } closer{lib, file};

  if (!playableFormat(info.format)) unfit("it is not a sound in WAV, FLAC, Ogg Vorbis or MP3");
  if (info.channels < 1) unfit("it has no channels");
  if (info.channels > SoundFileLimits::mostChannels) {
    unfit("it has " + std::to_string(info.channels) + " channels, more than " +
          std::to_string(SoundFileLimits::mostChannels));
  }
  if (info.samplerate < 1 || info.samplerate > SoundFileLimits::highestRate) {
    unfit("its sample rate of " + std::to_string(info.samplerate) + " Hz is not one that can play (1 to " +
          std::to_string(SoundFileLimits::highestRate) + " Hz)");
  }
  const auto channels = static_cast<std::int64_t>(info.channels);
  // The tighter of the time and memory bounds, in frames. At 48 kHz, stereo gets 28,800,000 (ten
  // minutes, below 67,108,864 / 2), while 8 channels get 8,388,608, about 175 seconds.
  const std::int64_t mostFrames =
      std::min(SoundFileLimits::longest.count() * info.samplerate, SoundFileLimits::mostSamples / channels);
  const auto tooMuch = [&](std::int64_t frames) {
    if (frames > SoundFileLimits::longest.count() * info.samplerate) unfit("it lasts longer than 10 minutes");
    unfit("decoded, it would take more than " +
          std::to_string(SoundFileLimits::mostSamples * 2 / (1024 * 1024)) + " MB (" +
          std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) + " Hz)");
  };
  // The header's count may be unknown or an estimate: decoding checks again as it goes.
  if (info.frames > mostFrames && info.frames != std::numeric_limits<sf_count_t>::max()) tooMuch(info.frames);

  // Floating-point samples beyond full scale are clipped, not wrapped round into noise.
  lib.sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  DecodedSound sound;
  sound.rate = static_cast<std::uint32_t>(info.samplerate);
  sound.channels = static_cast<std::uint8_t>(info.channels);
  constexpr sf_count_t blockFrames = 16 * 1024;
  // Held whole, and large for a long file: room for what the header says, so that growing never
  // holds two copies at once.
  if (info.frames > 0 && info.frames <= mostFrames) {
    // One block more than the sound, because the loop grows by a whole block even for the read
    // that finds the end. For 20,000 stereo frames that is 72,768 samples: 40,000 of sound and
    // 32,768 for that last read.
    sound.samples.reserve(static_cast<std::size_t>((info.frames + blockFrames) * channels));
  }
  std::int64_t frames = 0;
  for (;;) {
    const std::size_t at = sound.samples.size();
    sound.samples.resize(at + static_cast<std::size_t>(blockFrames * channels));
    const sf_count_t got = lib.sf_readf_short(file, sound.samples.data() + at, blockFrames);
    // Cuts off what the read left unfilled; a negative result counts as 0 rather than becoming a
    // huge size.
    sound.samples.resize(at + static_cast<std::size_t>(std::max<sf_count_t>(got, 0) * channels));
    if (got <= 0) break;
    frames += got;
    if (frames > mostFrames) tooMuch(frames);
  }
  // The loop ends alike at the end of the sound and on an error; this tells them apart.
  if (lib.sf_error(file) != SF_ERR_NO_ERROR)
    unfit(std::string("it cannot be decoded (") + lib.sf_strerror(file) + ")");
  if (frames == 0) unfit("it holds no sound");
  if (sound.samples.capacity() > sound.samples.size() + sound.samples.size() / 8)
    sound.samples.shrink_to_fit();
  return sound;
}

std::optional<std::string> checkSoundFile(const std::string& path) {
  try {
    decodeSoundFile(path);
    return std::nullopt;
  } catch (const AudioPlayerError& error) {
    return error.reason();
  }
}

}  // namespace kestrow::platform
