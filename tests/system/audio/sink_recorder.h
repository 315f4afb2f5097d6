#pragma once

#include <QProcess>

#include <chrono>
#include <cstddef>
#include <vector>

namespace kestrow::testing {

// The rate the recorder asks parec for, in frames per second.
inline constexpr int recordingRate = 44'100;

// What the test sink carried during one stretch of recording.
struct Recording {
  std::size_t frames = 0;  // stereo frames received
  double rms = 0;          // root mean square of all samples, full scale 1.0
};

// Lets the event loop run for `duration`, as a player needs it to keep playing.
void runEventLoop(std::chrono::milliseconds duration);

// Records the monitor of the PulseAudio sink the test command started (named in
// KESTROW_TEST_PULSE_SINK) with parec, for as long as it exists.
//
// An idle null sink hands out its audio in blocks of up to two seconds, so a recorder started just
// for a short stretch would get most of it late or not at all. This one starts recording once,
// asks for a low latency and waits until the audio flows; from then on what arrives during a
// stretch of wall-clock time is what the sink played during it, a few tens of milliseconds late.
class SinkRecorder {
 public:
  // Throws when parec cannot run, the sink is unknown, or no audio arrives within 10 s.
  SinkRecorder();
  ~SinkRecorder();
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  // Drops what was recorded so far, lets the event loop run for `duration` and measures what
  // arrived meanwhile.
  Recording record(std::chrono::milliseconds duration);

  // The same stretch as samples: one per frame, the mean of both channels, full scale 1.0.
  std::vector<float> capture(std::chrono::milliseconds duration);

 private:
  QProcess _parec;
};

}  // namespace kestrow::testing
