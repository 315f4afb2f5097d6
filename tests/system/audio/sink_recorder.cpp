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
                                         QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                         QStringLiteral("--latency-msec=20")});
  if (!_parec.waitForStarted(5000)) {
    throw std::runtime_error("parec did not start: " + _parec.errorString().toStdString());
  }
  QElapsedTimer waited;
  waited.start();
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

Recording SinkRecorder::record(std::chrono::milliseconds duration) {
  _parec.readAllStandardOutput();
  runEventLoop(duration);
  const QByteArray data = _parec.readAllStandardOutput();

  Recording recording;
  const auto samples = static_cast<std::size_t>(data.size()) / sizeof(std::int16_t);
  recording.frames = samples / 2;
  double sum = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    std::int16_t sample;
    std::memcpy(&sample, data.constData() + i * sizeof sample, sizeof sample);
    const double value = sample / 32768.0;
    sum += value * value;
  }
  recording.rms = samples == 0 ? 0 : std::sqrt(sum / static_cast<double>(samples));
  return recording;
}

}  // namespace kestrow::testing
