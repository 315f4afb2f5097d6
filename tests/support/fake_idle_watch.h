#pragma once

#include <chrono>
#include <utility>

#include "platform/presence/idle_watch.h"

namespace kestrow::testing {

// An IdleWatch whose person the test moves: `idleFor` says how long there has been no input (as
// the desktop's idle counter would, growing while nothing happens), `input` that the person touched
// something. It calls the callbacks as the real watches do, at once and in order.
class FakeIdleWatch final : public platform::IdleWatch {
 public:
  explicit FakeIdleWatch(bool available = true) : available_(available) {}

  [[nodiscard]] bool available() const override { return available_; }

  void watch(std::chrono::milliseconds threshold, Away away, Back back) override {
    stop();
    if (!available_ || threshold.count() <= 0) {
      return;
    }
    threshold_ = threshold;
    away_ = std::move(away);
    back_ = std::move(back);
    watching_ = true;
    check();
  }

  void stop() override {
    watching_ = false;
    isAway_ = false;
    away_ = nullptr;
    back_ = nullptr;
  }

  // No input for `idle` now (it only ever grows between inputs, as the desktop's counter does).
  void idleFor(std::chrono::milliseconds idle) {
    idle_ = idle;
    check();
  }

  void input() {
    idle_ = std::chrono::milliseconds(0);
    if (watching_ && isAway_) {
      isAway_ = false;
      if (back_) {
        back_();
      }
    }
  }

  [[nodiscard]] bool watching() const { return watching_; }
  [[nodiscard]] std::chrono::milliseconds threshold() const { return threshold_; }

 private:
  void check() {
    if (watching_ && !isAway_ && idle_ >= threshold_) {
      isAway_ = true;
      if (away_) {
        away_(idle_);
      }
    }
  }

  bool available_;
  bool watching_ = false;
  bool isAway_ = false;
  std::chrono::milliseconds idle_{0};
  std::chrono::milliseconds threshold_{0};
  Away away_;
  Back back_;
};

}  // namespace kestrow::testing
