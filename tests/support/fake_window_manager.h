#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/window/window_manager.h"
#include "support/gate.h"

namespace kestrow::testing {

// A window manager that records its calls, starts the ready callback at once without waiting for
// it (as the real one does), can hold `show` at a gate and can be told to fail. A test that checks
// the order of calls across several fakes gives each the same journal, where every call is written
// down as well ("window.show").
class FakeWindowManager final : public platform::WindowManager {
 public:
  QCoro::Task<> ensureInitialized() override {
    record("ensureInitialized");
    if (failInitialize) throw std::runtime_error("no window system");
    co_return;
  }

  QCoro::Task<> waitUntilReadyToShow(platform::WindowOptions options, ReadyCallback onReady) override {
    record("waitUntilReadyToShow");
    appliedOptions.push_back(options);
    if (failWait) throw std::runtime_error("window not ready");
    // Dropped, as the real one does: it runs on by itself (keeping it here would tie the manager
    // to a task that holds the manager).
    auto ready = onReady();
    co_return;
  }

  QCoro::Task<> show() override {
    record("show");
    if (holdShow) co_await showGate;
    if (failShow) throw std::runtime_error("show failed");
    record("shown");
  }

  QCoro::Task<> focus() override {
    record("focus");
    co_return;
  }

  std::vector<std::string> calls;
  std::vector<std::string>* journal = nullptr;
  std::vector<platform::WindowOptions> appliedOptions;
  bool failInitialize = false;
  bool failWait = false;
  bool failShow = false;
  bool holdShow = false;
  Gate showGate;

 private:
  void record(const std::string& call) {
    calls.push_back(call);
    if (journal != nullptr) journal->push_back("window." + call);
  }
};

}  // namespace kestrow::testing
