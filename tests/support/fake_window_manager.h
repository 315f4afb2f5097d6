#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/window/window_manager.h"
#include "support/gate.h"

namespace kestrow::testing {

// A window manager that records its calls, starts the ready callback at once without waiting for
// it (as the real one does), can hold `show` at a gate and can be told to fail.
class FakeWindowManager final : public platform::WindowManager {
 public:
  QCoro::Task<> ensureInitialized() override {
    calls.push_back("ensureInitialized");
    co_return;
  }

  QCoro::Task<> waitUntilReadyToShow(platform::WindowOptions options, ReadyCallback onReady) override {
    calls.push_back("waitUntilReadyToShow");
    appliedOptions.push_back(options);
    if (failWait) throw std::runtime_error("window not ready");
    // Dropped, as the real one does: it runs on by itself (keeping it here would tie the manager
    // to a task that holds the manager).
    auto ready = onReady();
    co_return;
  }

  QCoro::Task<> show() override {
    calls.push_back("show");
    if (holdShow) co_await showGate;
    if (failShow) throw std::runtime_error("show failed");
    calls.push_back("shown");
  }

  QCoro::Task<> focus() override {
    calls.push_back("focus");
    co_return;
  }

  std::vector<std::string> calls;
  std::vector<platform::WindowOptions> appliedOptions;
  bool failWait = false;
  bool failShow = false;
  bool holdShow = false;
  Gate showGate;
};

}  // namespace kestrow::testing
