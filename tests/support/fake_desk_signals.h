#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/presence/desk_signals.h"

namespace kestrow::testing {

using Found = std::optional<bool>;
inline constexpr Found notFoundYet = std::nullopt;

// What the desk tells Kestrow of the person at it: idle time (and from where), the lock and sleep.
inline DeskSignals presence(Found idle, const char* idleFrom, Found lock, Found sleep) {
  DeskSignals desk;
  desk.idle = idle;
  desk.idleFrom = idleFrom;
  desk.lock = lock;
  desk.sleep = sleep;
  return desk;
}

// What the desk tells Kestrow of holding notifications back: whether it can, and how.
inline DeskSignals holding(Found can, const char* how = "") {
  DeskSignals desk;
  desk.doNotDisturb = can;
  desk.doNotDisturbFrom = how;
  return desk;
}

// The desk's signals as the test says they were found; each change reaches every watcher.
class FakeDeskSignals final : public DeskSignalsInForce {
 public:
  explicit FakeDeskSignals(DeskSignals found = {}) : _found(std::move(found)) {}

  DeskSignals deskSignals() const override { return _found; }
  platform::Subscription watchDeskSignals(std::function<void()> changed) override {
    _watchers.push_back(std::move(changed));
    const std::size_t at = _watchers.size() - 1;
    return platform::Subscription([this, at] { _watchers[at] = nullptr; });
  }

  void set(DeskSignals found) {
    _found = std::move(found);
    for (const auto& watcher : _watchers) {
      if (watcher) watcher();
    }
  }
  // How many watch now.
  std::size_t watching() const {
    return static_cast<std::size_t>(
        std::count_if(_watchers.begin(), _watchers.end(), [](const auto& watcher) { return bool(watcher); }));
  }

 private:
  DeskSignals _found;
  std::vector<std::function<void()>> _watchers;
};

}  // namespace kestrow::testing
