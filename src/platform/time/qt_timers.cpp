/*
 * Builds one-shot and periodic timers as handles around a QTimer that starts in the constructor.
 * The handle keeps its own fired and cancelled flags, and those, not the QTimer, decide whether it
 * counts as active.
 */
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/time/timers.h"

namespace kestrow::platform {
namespace {

class QtTimer final : public Timer {
 public:
  QtTimer(std::chrono::milliseconds interval, bool singleShot, std::function<void()> callback)
      : _timer(new QTimer), _singleShot(singleShot), _callback(std::move(callback)) {
    _timer->setTimerType(Qt::PreciseTimer);
    _timer->setSingleShot(singleShot);
    _timer->setInterval(interval);
    // The lambda holds a bare pointer to the handle, so the connection must be gone before the
    // handle is; the destructor sees to that through cancel().
    QObject::connect(_timer, &QTimer::timeout, _timer, [this] {
      // Set before the callback runs, so a one-shot timer already reads as inactive, with zero
      // remaining, from inside it.
      if (_singleShot) _fired = true;
      // The callback may cancel or even destroy this handle; keep the callback alive meanwhile.
      const auto callback = _callback;
      // Nothing may touch a member after this call, since the handle may no longer exist.
      callback();
    });
    _timer->start();
  }

  ~QtTimer() override {
    cancel();
    // The handle may be destroyed from inside the timer's own timeout; let Qt delete it later.
    _timer->deleteLater();
  }

  void cancel() override {
    _cancelled = true;
    _timer->stop();
    QObject::disconnect(_timer, nullptr, nullptr, nullptr);
  }

  bool isActive() const override { return !_cancelled && !_fired; }

  std::chrono::milliseconds remaining() const override {
    if (!isActive()) return std::chrono::milliseconds::zero();
    // QTimer reports -1 when it is not running; the clamp keeps negative values from callers.
    return std::max(std::chrono::milliseconds(_timer->remainingTime()), std::chrono::milliseconds::zero());
  }

 private:
  QTimer* _timer;
  bool _singleShot;
  bool _fired = false;
  bool _cancelled = false;
  std::function<void()> _callback;
};

}  // namespace

std::unique_ptr<Timer> QtTimers::oneShot(std::chrono::milliseconds delay,
                                         std::function<void()> callback) {
  return std::make_unique<QtTimer>(delay, true, std::move(callback));
}

std::unique_ptr<Timer> QtTimers::periodic(std::chrono::milliseconds period,
                                          std::function<void()> callback) {
  return std::make_unique<QtTimer>(period, false, std::move(callback));
}

}  // namespace kestrow::platform
