#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kestrow::testing {

// Runs the event loop until `task` finishes and returns its result, rethrowing what it threw.
// Unlike QCoro::waitFor, a task that throws does not leave the loop spinning forever, and a task
// that never finishes fails the test after `timeout` instead of hanging it.
template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};

  auto watcher = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        result.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = watcher();

  if (!done) {
    QTimer::singleShot(timeout, &loop, [&loop] { loop.quit(); });
    loop.exec();
  }
  if (!done) throw std::runtime_error("awaitTask: the task did not finish in time");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace kestrow::testing
