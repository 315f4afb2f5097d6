/*
 * Runs timers against a counter, `_elapsed`, that moves only when a test asks. Starting a timer
 * puts an entry in `_entries` and gives the caller a handle on the same entry; `advance` and
 * `fireNext` find the earliest one through `nextDue`, and `fire` moves the counter, reschedules or
 * retires the entry, runs its callback and settles. Cancelling only clears the entry's flag, and
 * the list is swept once firing is over. Wall and monotonic time are the counter plus their own
 * offsets, so changing an offset leaves due times alone.
 */
#include "support/fake_time.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <stdexcept>

#include "platform/state/event_queue.h"
#include "support/gate.h"

namespace kestrow::testing {

struct FakeTime::Entry {
  // Kept without the latency, so late firings do not shift the schedule: with a 10 ms period and 3
  // ms latency the timer fires at 13, then at 23.
  Duration due;
  Duration period;  // zero for a one-shot timer
  std::uint64_t sequence;
  std::function<void()> callback;
  bool active = true;
};

class FakeTime::Handle final : public platform::Timer {
 public:
  Handle(std::shared_ptr<Entry> entry, const FakeTime& time) : _entry(std::move(entry)), _time(time) {}
  // Dropping the handle stops the timer, so the caller keeps it for as long as the callback is
  // wanted.
  ~Handle() override { cancel(); }
  void cancel() override { _entry->active = false; }
  bool isActive() const override { return _entry->active; }
  std::chrono::milliseconds remaining() const override {
    if (!_entry->active) return std::chrono::milliseconds::zero();
    // Rounded up, so 1,500 microseconds left reads as 2 ms; an overdue timer reads zero, not
    // negative.
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(_entry->due - _time._elapsed, Duration::zero()));
  }

 private:
  std::shared_ptr<Entry> _entry;
  const FakeTime& _time;
};

FakeTime::FakeTime(platform::DateTime start) : _start(start) {}

FakeTime::~FakeTime() = default;

platform::DateTime FakeTime::now() const {
  return _start.add(_elapsed + _wallOffset);
}

std::chrono::microseconds FakeTime::monotonic() const { return _elapsed + _slept; }

std::unique_ptr<platform::Timer> FakeTime::oneShot(std::chrono::milliseconds delay,
                                                   std::function<void()> callback) {
  return start(delay, false, std::move(callback));
}

std::unique_ptr<platform::Timer> FakeTime::periodic(std::chrono::milliseconds period,
                                                    std::function<void()> callback) {
  // Zero is what marks an entry as one-shot, so a zero period would fire once and never repeat.
  if (period <= std::chrono::milliseconds::zero()) {
    throw std::invalid_argument("FakeTime: a periodic timer needs a positive period");
  }
  return start(period, true, std::move(callback));
}

std::unique_ptr<platform::Timer> FakeTime::start(Duration interval, bool periodic,
                                                 std::function<void()> callback) {
  const Duration delay = std::max(interval, Duration::zero());
  auto entry = std::make_shared<Entry>(
      Entry{_elapsed + delay, periodic ? delay : Duration::zero(), _nextSequence++, std::move(callback)});
  _entries.push_back(entry);
  return std::make_unique<Handle>(std::move(entry), *this);
}

std::shared_ptr<FakeTime::Entry> FakeTime::nextDue(Duration limit) const {
  std::shared_ptr<Entry> best;
  for (const auto& entry : _entries) {
    if (!entry->active || entry->due + _latency > limit) continue;
    if (!best || entry->due < best->due || (entry->due == best->due && entry->sequence < best->sequence)) {
      best = entry;
    }
  }
  return best;
}

void FakeTime::fire(const std::shared_ptr<Entry>& entry) {
  _elapsed = std::max(_elapsed, entry->due + _latency);
  if (entry->period > Duration::zero()) {
    // With a 10 ms period, due at 10 but fired at 35 after a freeze, the due time goes through 20
    // and 30 to 40.
    entry->due += entry->period;
    // Like a real precise timer, a periodic timer that fell a whole period behind skips ahead
    // instead of firing in a burst.
    while (entry->due + _latency < _elapsed) entry->due += entry->period;
  } else {
    entry->active = false;
  }
  const auto callback = entry->callback;  // the callback may cancel its own timer
  callback();
  settle();
}

void FakeTime::advance(Duration duration) {
  if (duration < Duration::zero()) throw std::invalid_argument("FakeTime: time only moves forward");
  const Duration target = _elapsed + duration;
  // Work already queued may start timers, and settling first lets them fire within this span. The
  // search then begins afresh after each firing, so a timer started by a callback fires too if it
  // is due by the target.
  settle();
  while (auto entry = nextDue(target)) fire(entry);
  _elapsed = target;
  std::erase_if(_entries, [](const auto& entry) { return !entry->active; });
  settle();
}

QCoro::Task<> FakeTime::sleep(std::chrono::milliseconds duration) {
  Gate elapsed;
  // The callback is a copy the firing keeps, so this frame may end inside it.
  const auto timer = oneShot(duration, [&elapsed] { elapsed.open(); });
  co_await elapsed;
}

bool FakeTime::fireNext() {
  settle();
  auto entry = nextDue(Duration::max() - _latency);
  if (!entry) return false;
  fire(entry);
  std::erase_if(_entries, [](const auto& e) { return !e->active; });
  return true;
}

void FakeTime::settle() {
  // Work can post more work (an event's handler adds another event, a coroutine resumes on a
  // queued call); stop only after a round in which nothing at all ran.
  for (int round = 0; round < 10'000; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const auto ran = platform::EventQueue::drain();
    // A drained handler may have posted Qt events whose handlers queue more machine events, so
    // these go out before the queue is checked.
    QCoreApplication::sendPostedEvents();
    if (ran == 0 && platform::EventQueue::empty()) return;
  }
  throw std::runtime_error("FakeTime: events keep arriving; the code under test never settles");
}

void FakeTime::jumpClock(Duration offset) { _wallOffset += offset; }

void FakeTime::suspend(Duration duration) {
  if (duration < Duration::zero()) throw std::invalid_argument("FakeTime: a machine sleeps forward");
  // `_elapsed` stays put: after a five-minute suspend a ten-minute timer still has ten minutes
  // left, though both clocks moved by five.
  _wallOffset += duration;
  _slept += duration;
}

void FakeTime::freeze(Duration duration) {
  if (duration < Duration::zero()) throw std::invalid_argument("FakeTime: time only moves forward");
  _elapsed += duration;
}

void FakeTime::setTimerLatency(Duration latency) {
  if (latency < Duration::zero()) throw std::invalid_argument("FakeTime: timers never fire early");
  _latency = latency;
}

std::size_t FakeTime::activeTimers() const {
  return static_cast<std::size_t>(
      std::count_if(_entries.begin(), _entries.end(), [](const auto& entry) { return entry->active; }));
}

}  // namespace kestrow::testing
