#pragma once

#include <coroutine>
#include <vector>

namespace kestrow::testing {

// Something a coroutine can wait at until the test lets it through: `co_await gate;` suspends
// until `open()`. Once open, later waits pass straight through.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  auto operator co_await() {
    struct Awaiter {
      Gate& gate;
      bool await_ready() const noexcept { return gate._open; }
      void await_suspend(std::coroutine_handle<> waiter) { gate._waiters.push_back(waiter); }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

  // Lets every waiting coroutine go on, in the order they arrived.
  void open() {
    _open = true;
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

}  // namespace kestrow::testing
