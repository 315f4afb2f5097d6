// How long after the tick that ends a phase the bell is heard, over 20 phase changes.
//
// Runs the real timer state machine on a virtual clock, with the real audio service and player
// playing into the PulseAudio sink named in KESTROW_TEST_PULSE_SINK, and records that sink's
// monitor on a thread of its own in 5 ms blocks, each stamped with when the sink mixed it (a null
// sink mixes a block at once; a sound card adds its own buffer after that). For every phase
// change it prints the delay from the tick to the first audible block and when the phase's
// notification was handed over. The bell is got ready as in the program, when the session starts;
// KESTROW_BELL_LEAD_MS (default 1000) is how long the first phase lasts in real time (in the
// program at least a minute; 0 rings the first bell as the preparation begins). With
// KESTROW_BELL_FILE set to a sound file's absolute path, that file rings as a person's own bell.
// Run by bell_delay.sh.
#include <QCoreApplication>
#include <QTest>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "features/timer/presentation/session/bell_preparer.h"
#include "core/services/audio_service.h"
#include "core/services/notification_service.h"
#include "features/timer/presentation/bloc/timer_bloc.h"
#include "platform/audio/pulse_audio_player.h"
#include "platform/time/timers.h"
#include "support/await_task.h"
#include "support/fake_notification_facility.h"
#include "support/fake_time.h"
#include "system/audio/sink_recorder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Block {
  Clock::time_point playedBy;  // when the sink had played the block's last frame
  int peak;
};

class MonitorRecorder {
 public:
  explicit MonitorRecorder(const char* sink) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(blockFrames * 4);
    const std::string monitor = std::string(sink) + ".monitor";
    int error = 0;
    _simple = pa_simple_new(nullptr, "kestrow-bell-delay", PA_STREAM_RECORD, monitor.c_str(), "monitor", &spec,
                            nullptr, &attributes, &error);
    if (_simple == nullptr) {
      std::fprintf(stderr, "bell_delay: cannot record %s: %s\n", monitor.c_str(), pa_strerror(error));
      std::exit(2);
    }
    _thread = std::thread([this] { _run(); });
  }
  ~MonitorRecorder() {
    _stop = true;
    _thread.join();
    pa_simple_free(_simple);
  }

  // The first block played after `from` that is audible, if any.
  std::optional<Clock::time_point> firstAudibleAfter(Clock::time_point from) {
    const std::lock_guard lock(_mutex);
    for (const auto& block : _blocks) {
      if (block.playedBy > from && block.peak > audible) return block.playedBy;
    }
    return std::nullopt;
  }

 private:
  static constexpr int blockFrames = 220;  // 5 ms
  static constexpr int audible = 300;      // of 32767: well above silence (exactly 0 on a null sink)

  void _run() {
    std::vector<std::int16_t> samples(blockFrames * 2);
    while (!_stop) {
      int error = 0;
      if (pa_simple_read(_simple, samples.data(), samples.size() * sizeof(std::int16_t), &error) < 0) break;
      const auto latency = std::chrono::microseconds(pa_simple_get_latency(_simple, &error));
      int peak = 0;
      for (const auto sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
      const std::lock_guard lock(_mutex);
      _blocks.push_back({Clock::now() - latency, peak});
    }
  }

  pa_simple* _simple = nullptr;
  std::atomic<bool> _stop{false};
  std::mutex _mutex;
  std::vector<Block> _blocks;
  std::thread _thread;
};

double ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

}  // namespace

int main(int argc, char* argv[]) {
  using namespace kestrow;
  QCoreApplication app(argc, argv);
  const char* sink = std::getenv("KESTROW_TEST_PULSE_SINK");
  if (sink == nullptr) {
    std::fprintf(stderr, "bell_delay: KESTROW_TEST_PULSE_SINK is not set; run it through bell_delay.sh\n");
    return 2;
  }
  MonitorRecorder recorder(sink);
  testing::runEventLoop(1000ms);  // the recorder's stream settles in

  auto player = std::make_shared<platform::PulseAudioPlayer>(
      platform::PulseAudioPlayer::Identity{"Kestrow", "io.github.kestrow.Kestrow"});
  auto audio = std::make_shared<AudioService>(player, std::make_shared<platform::QtTimers>());
  const QString file = qEnvironmentVariable("KESTROW_BELL_FILE");
  if (!file.isEmpty()) {
    if (const auto problem = checkBellFile(file)) {
      std::fprintf(stderr, "bell_delay: %s\n", problem->toUtf8().constData());
      return 2;
    }
    audio->setBell({.file = file.toStdString()});
  }
  auto facility = std::make_shared<testing::FakeNotificationFacility>();
  std::vector<Clock::time_point> handedOver;
  facility->showDelay = [&handedOver]() -> QCoro::Task<> {
    handedOver.push_back(Clock::now());
    co_return;
  };
  auto time = std::make_shared<testing::FakeTime>();
  auto notifications = std::make_shared<NotificationService>(facility, time);
  testing::awaitTask(notifications->initialize());
  auto bloc =
      std::make_shared<TimerBloc>(std::make_shared<CalculateChunksUseCase>(),
                                  std::make_shared<ManageTimerUseCase>(), notifications, audio, time, time);
  BellPreparer preparer(bloc, audio, *time);

  constexpr int changes = 20;
  bloc->add(TimerStarted{changes + 1, AppSettings({.focusDurationMinutes = 1, .breakDurationMinutes = 1})});
  testing::FakeTime::settle();
  const auto lead = qEnvironmentVariableIsSet("KESTROW_BELL_LEAD_MS")
                        ? std::chrono::milliseconds(qEnvironmentVariableIntValue("KESTROW_BELL_LEAD_MS"))
                        : 1000ms;
  testing::runEventLoop(lead);
  std::vector<double> delays;
  for (int change = 1; change <= changes; ++change) {
    time->advance(59s);
    handedOver.clear();
    const auto tick = Clock::now();
    time->advance(1s + 1ms);  // the tick that ends the phase
    testing::runEventLoop(700ms);
    const auto heard = recorder.firstAudibleAfter(tick);
    testing::awaitTask(audio->stopSound());
    testing::runEventLoop(400ms);
    if (!heard) {
      std::printf("change %2d: not heard\n", change);
      continue;
    }
    const double delay = ms(*heard - tick);
    delays.push_back(delay);
    std::printf("change %2d: heard %6.1f ms after the tick; notification handed over %6.1f ms after it\n", change,
                delay, handedOver.empty() ? -1.0 : ms(handedOver.front() - tick));
  }
  if (delays.empty()) return 1;
  std::sort(delays.begin(), delays.end());
  std::printf("bell delay over %zu phase changes%s: median %.1f ms, worst %.1f ms\n", delays.size(),
              file.isEmpty() ? "" : (", ringing " + file.toStdString()).c_str(), delays[delays.size() / 2],
              delays.back());
  return delays.size() == changes ? 0 : 1;
}
