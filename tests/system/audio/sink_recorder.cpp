/*
 * Runs `parec` as a child process on the monitor of the sink named in the environment and turns
 * its raw output into mono samples. Construction returns only once audio is flowing, so later
 * captures don't include start-up delay. Waiting is done in a nested event loop, which keeps the
 * pipe draining and lets Qt work on this thread, such as a player's, go on meanwhile.
 */
#include "sink_recorder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrow::testing {

void runEventLoop(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

SinkRecorder::SinkRecorder() {
  const QString sink = qEnvironmentVariable("KESTROW_TEST_PULSE_SINK");
  if (sink.isEmpty()) {
    throw std::runtime_error("KESTROW_TEST_PULSE_SINK is not set: run the system tests through ./test.sh");
  }
  _parec.start(QStringLiteral("parec"), {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                                         QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                         QStringLiteral("--rate=") + QString::number(recordingRate), QStringLiteral("--channels=2"),
                                         QStringLiteral("--latency-msec=20")});
  if (!_parec.waitForStarted(5000)) {
    throw std::runtime_error("parec did not start: " + _parec.errorString().toStdString());
  }
  QElapsedTimer waited;
  waited.start();
  // Even a silent sink delivers zero samples, so having no bytes means the recording hasn't begun,
  // not that nothing is playing.
  while (_parec.bytesAvailable() == 0) {
    if (_parec.state() != QProcess::Running) {
      throw std::runtime_error("parec ended: " + _parec.readAllStandardError().toStdString());
    }
    if (waited.elapsed() > 10'000) throw std::runtime_error("no audio arrived from the sink's monitor");
    runEventLoop(std::chrono::milliseconds(20));
  }
  // The first block may still be a long one; let the low latency take over.
  runEventLoop(std::chrono::milliseconds(300));
}

SinkRecorder::~SinkRecorder() {
  _parec.terminate();
  if (!_parec.waitForFinished(5000)) _parec.kill();
}

std::vector<float> SinkRecorder::capture(std::chrono::milliseconds duration) {
  // Drops what piled up since the last read, so the result covers only the coming stretch.
  _parec.readAllStandardOutput();
  runEventLoop(duration);
  const QByteArray data = _parec.readAllStandardOutput();

  // Integer division drops an incomplete tail: 10 bytes make 5 samples, and those make 2 stereo
  // frames.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(data.size()) / sizeof(std::int16_t));
  if (!samples.empty()) std::memcpy(samples.data(), data.constData(), samples.size() * sizeof(std::int16_t));
  std::vector<float> frames(samples.size() / 2);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Averages the channels and scales to -1..1 in one division, 2 * 32768. The sum is an `int`,
    // so two full-scale samples don't overflow: -32768 twice gives -1.0.
    frames[i] = static_cast<float>((samples[2 * i] + samples[2 * i + 1]) / 65536.0);
  }
  return frames;
}

Recording SinkRecorder::record(std::chrono::milliseconds duration) {
  const std::vector<float> frames = capture(duration);
  double sum = 0;
  for (const float value : frames) sum += static_cast<double>(value) * value;
  // An empty capture also yields an RMS of 0, so callers need `frames` to tell it from silence.
  return {.frames = frames.size(), .rms = frames.empty() ? 0 : std::sqrt(sum / static_cast<double>(frames.size()))};
}

}  // namespace kestrow::testing
