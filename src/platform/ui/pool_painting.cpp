#include "platform/ui/pool_painting.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>

namespace kestrow::platform {

void paintAsOnePoolTask(const std::function<void()>& paint) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool->contains(QThread::currentThread())) {
    paint();
    return;
  }
  QSemaphore painted;
  std::exception_ptr failure;
  pool->start([&] {
    try {
      paint();
    } catch (...) {
      failure = std::current_exception();
    }
    painted.release();
  });
  painted.acquire();
  // What went wrong on the pool's thread goes to the caller, as if it had painted itself.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestrow::platform
