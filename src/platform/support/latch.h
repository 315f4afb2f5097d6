#pragma once

#include <coroutine>
#include <cstddef>
#include <vector>

namespace kestrow::platform {

// A one-shot point coroutines wait at on the UI thread: `co_await latch;` suspends until `open()`,
// and once it is open every later wait passes straight through. Waiters resume in the order they
// arrived, inside `open()`.
class Latch {
 public:
  Latch() = default;
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;

  auto operator co_await() {
    struct Awaiter {
      Latch& latch;
      bool await_ready() const noexcept { return latch._open; }
      void await_suspend(std::coroutine_handle<> waiter) { latch._waiters.push_back(waiter); }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

  // Lets every waiting coroutine go on; opening an open latch does nothing.
  void open() {
    if (_open) return;
    _open = true;
    // Moved out first: a waiter that resumes may wait here again or drop the latch's owner.
    auto waiters = std::move(_waiters);
    _waiters.clear();
    for (auto waiter : waiters) waiter.resume();
  }

  bool isOpen() const { return _open; }
  std::size_t waiting() const { return _waiters.size(); }

 private:
  bool _open = false;
  std::vector<std::coroutine_handle<>> _waiters;
};

}  // namespace kestrow::platform
