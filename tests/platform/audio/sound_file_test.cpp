#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_player_error.h"
#include "platform/audio/decoded_sound.h"
#include "platform/audio/sound_file.h"

// A person's own sound files, read and decoded as a bell rings them: the four formats decode with
// their rate, channels and length, and every file that cannot ring says which file and why.
namespace kestrow::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class SoundFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const {
    return folder.filePath(QString::fromStdString(name)).toStdString();
  }

  std::string write(const std::string& name, const QByteArray& bytes) const {
    const std::string at = path(name);
    QFile file(QString::fromStdString(at));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << at;
    return at;
  }

  // Runs a tool (sox, lame) that makes a sound file; the test fails when it does not.
  static void run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    ASSERT_TRUE(tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
                tool.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
        << tool.readAllStandardError().toStdString();
  }

  // A sine of `seconds` at half of full scale, made by sox in the format the name's extension says.
  std::string tone(const std::string& name, int rate, int channels, double seconds,
                   QStringList format = {}) const {
    const std::string at = path(name);
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                          QStringLiteral("-c"), QString::number(channels)};
    arguments << format << QString::fromStdString(at) << QStringLiteral("synth") << QString::number(seconds)
              << QStringLiteral("sine") << QStringLiteral("880") << QStringLiteral("vol")
              << QStringLiteral("0.5");
    run(QStringLiteral("sox"), arguments);
    return at;
  }

  QTemporaryDir folder;
};

// A RIFF WAVE header of 16-bit PCM (or `bits`) with the given fields and `dataBytes` of zeros.
QByteArray wave(std::uint16_t channels, std::uint32_t rate, std::uint32_t dataBytes,
                std::uint16_t bits = 16) {
  QByteArray bytes;
  const auto u32 = [&bytes](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto u16 = [&bytes](std::uint16_t v) {
    bytes.append(static_cast<char>(v & 0xff));
    bytes.append(static_cast<char>(v >> 8));
  };
  bytes.append("RIFF");
  u32(36 + dataBytes);
  bytes.append("WAVEfmt ");
  u32(16);
  u16(1);  // PCM
  u16(channels);
  u32(rate);
  const std::uint32_t frameBytes = channels * (bits / 8u);
  u32(rate * frameBytes);
  u16(static_cast<std::uint16_t>(frameBytes));
  u16(bits);
  bytes.append("data");
  u32(dataBytes);
  bytes.append(QByteArray(static_cast<qsizetype>(dataBytes), bits == 8 ? '\x80' : '\0'));
  return bytes;
}

// One Ogg page holding `payload` as the first packet of a stream, with its checksum right: a
// well-formed Ogg file whose stream is not Vorbis.
QByteArray oggPage(const QByteArray& payload) {
  QByteArray page("OggS");
  page.append('\0');                   // version
  page.append('\x02');                 // first page of the stream
  page.append(8, '\0');                // granule position
  page.append("\x01\x02\x03\x04", 4);  // serial number
  page.append(4, '\0');                // page sequence
  page.append(4, '\0');                // checksum, filled in below
  page.append('\x01');                 // one segment
  page.append(static_cast<char>(payload.size()));
  page.append(payload);
  std::uint32_t crc = 0;
  for (const char c : page) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  return page;
}

std::string reasonFor(const std::string& path) {
  try {
    decodeSoundFile(path);
  } catch (const AudioPlayerError& error) {
    EXPECT_EQ(error.cause(), AudioPlayerError::Cause::sound);
    EXPECT_EQ(checkSoundFile(path), std::optional(error.reason())) << "the check says what the decoder says";
    return error.reason();
  }
  return "it decodes";
}

struct BadFile {
  std::string name;
  std::function<std::string()> make;  // makes the file and gives its path
  std::string reason;                 // what the message says after naming the file
};

TEST_F(SoundFiles, AFileThatCannotRingSaysWhichFileAndWhy) {
  const std::string fifo = path("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string wav = tone("good.wav", 8000, 1, 0.5);
  QFile good(QString::fromStdString(wav));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray goodBytes = good.readAll();

  std::vector<BadFile> cases = {
      {"an empty file", [&] { return write("empty.wav", {}); }, " cannot be the bell: the file is empty"},
      {"a WAV cut off in its header", [&] { return write("cut.wav", goodBytes.left(20)); },
       " cannot be the bell: it is not a sound in WAV, FLAC, Ogg Vorbis or MP3"},
      {"text named .wav", [&] { return write("notes.wav", "These are my notes, not a sound.\n"); },
       " cannot be the bell: it is not a sound in WAV, FLAC, Ogg Vorbis or MP3"},
      {"a named pipe", [&] { return fifo; }, " is a named pipe (FIFO), not a regular file"},
      {"a character device", [] { return std::string("/dev/zero"); }, " is a device, not a regular file"},
      {"a folder", [&] { return folder.path().toStdString(); }, " is a folder, not a regular file"},
      {"a link to a named pipe",
       [&] {
         const std::string link = path("link.wav");
         EXPECT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
         return link;
       },
       " is a named pipe (FIFO), not a regular file"},
      {"larger than 20 MB",
       [&] {
         const std::string big = write("big.wav", goodBytes);
         EXPECT_EQ(truncate(big.c_str(), SoundFileLimits::largestBytes + 1), 0);
         return big;
       },
       " is too large to be the bell (20 MB at most)"},
      {"ten minutes and a second of silence", [&] { return write("long.wav", wave(1, 8000, 8000 * 601, 8)); },
       " cannot be the bell: it lasts longer than 10 minutes"},
      {"a header of no channels", [&] { return write("nochannels.wav", wave(0, 8000, 800)); },
       " cannot be the bell: it is not a sound in WAV, FLAC, Ogg Vorbis or MP3"},
      {"nine channels", [&] { return write("nine.wav", wave(9, 8000, 9 * 2 * 800)); },
       " cannot be the bell: it has 9 channels, more than 8"},
      {"a rate above 384000 Hz", [&] { return write("fast.wav", wave(1, 768000, 2 * 800)); },
       " cannot be the bell: its sample rate of 768000 Hz is not one that can play (1 to 384000 Hz)"},
      {"no frames", [&] { return write("noframes.wav", wave(1, 8000, 0)); },
       " cannot be the bell: it holds no sound"},
      {"garbage after the FLAC mark",
       [&] { return write("broken.flac", QByteArray("fLaC") + QByteArray(4000, '\x5a')); },
       " cannot be the bell: it is not a sound in WAV, FLAC, Ogg Vorbis or MP3"},
      {"an Ogg stream that is not Vorbis", [&] { return write("other.ogg", oggPage("KestrowTestStream")); },
       " cannot be the bell: it is not a sound in WAV, FLAC, Ogg Vorbis or MP3"},
      {"a sound in a fifth format (AIFF)", [&] { return tone("tone.aiff", 8000, 1, 0.5); },
       " cannot be the bell: it is not a sound in WAV, FLAC, Ogg Vorbis or MP3"},
      {"no such file", [&] { return path("missing.wav"); }, " cannot be the bell: there is no such file"},
      {"a path from the working folder", [] { return std::string("bell.wav"); },
       " cannot be the bell: a sound file is named by its full path, from /"},
  };
  if (geteuid() != 0) {
    cases.push_back({"a file it may not read",
                     [&] {
                       const std::string locked = write("locked.wav", goodBytes);
                       EXPECT_EQ(chmod(locked.c_str(), 0), 0);
                       return locked;
                     },
                     " cannot be read: Permission denied"});
  }
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string at = bad.make();
    EXPECT_EQ(reasonFor(at).substr(0, at.size()), at) << "the message names the file";
    EXPECT_THAT(reasonFor(at), StartsWith(at + bad.reason));
  }

  // A NUL in the name would cut it short where the system reads it; the message shows it as "?".
  const std::string nul = path("bell") + std::string(1, '\0') + ".wav";
  EXPECT_EQ(reasonFor(nul), path("bell") + "?.wav cannot be the bell: its name holds a NUL character");
  EXPECT_EQ(reasonFor(""), "No sound file is named");
}

struct GoodFile {
  const char* name;
  int rate;
  int channels;
  double seconds;
  std::size_t slack;  // frames a lossy encoder may add or take at the ends
};

double peakOf(const DecodedSound& sound) {
  std::int16_t peak = 0;
  for (const auto sample : sound.samples)
    peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(sample)));
  return peak / 32768.0;
}

// Each of the four formats decodes with the rate and channels it was made with, as long as it
// was made, and as loud (a sine at half of full scale).
TEST_F(SoundFiles, TheFourFormatsDecodeWithTheirRateChannelsAndLength) {
  const std::vector<GoodFile> cases = {
      {"tone.wav", 22050, 2, 1.5, 0},
      {"tone.flac", 48000, 1, 2.0, 0},
      {"tone.ogg", 44100, 2, 1.0, 2048},
      {"tone.mp3", 32000, 1, 1.2, 2304},
      {"surround.wav", 48000, 6, 0.5, 0},
      {"ten_minutes.flac", 8000, 1, 600.0, 0},  // exactly as long as a bell may be
  };
  for (const auto& good : cases) {
    SCOPED_TRACE(good.name);
    const std::string name = good.name;
    std::string at;
    if (name.ends_with(".mp3")) {
      // sox writes no MP3 here: lame encodes what sox made.
      const std::string source = tone("for_mp3.wav", good.rate, good.channels, good.seconds);
      at = path(name);
      run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                                   QString::fromStdString(source), QString::fromStdString(at)});
    } else {
      at = tone(name, good.rate, good.channels, good.seconds);
    }
    const DecodedSound sound = decodeSoundFile(at);
    EXPECT_EQ(sound.rate, static_cast<std::uint32_t>(good.rate));
    EXPECT_EQ(sound.channels, good.channels);
    const auto frames = static_cast<double>(sound.samples.size() / sound.channels);
    EXPECT_NEAR(frames, good.seconds * good.rate, static_cast<double>(good.slack));
    EXPECT_NEAR(peakOf(sound), 0.5, 0.05);
    EXPECT_EQ(checkSoundFile(at), std::nullopt);
  }
}

}  // namespace
}  // namespace kestrow::platform
