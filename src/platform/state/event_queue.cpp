/*
 * Holds posted work in one process-wide deque and empties it from a single queued Qt call, however
 * many items are waiting. Posting appends and then schedules, and the scheduled call drains until
 * nothing is left. There is no locking, so posting and draining belong on one thread.
 */
#include "platform/state/event_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <deque>
#include <exception>

namespace kestrow::platform {
namespace {

struct QueueData {
  std::deque<std::function<void()>> items;
  bool drainScheduled = false;
};

QueueData& data() {
  static QueueData queue;
  return queue;
}

void scheduleDrain() {
  auto& queue = data();
  if (queue.drainScheduled || queue.items.empty()) return;
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;  // Nothing to schedule on yet; an explicit drain() still runs it.
  queue.drainScheduled = true;
  QMetaObject::invokeMethod(
      app,
      [] {
        // Cleared before draining, so work posted during the drain can schedule again; that later
        // call may simply find the queue empty.
        data().drainScheduled = false;
        EventQueue::drain();
      },
      Qt::QueuedConnection);
}

}  // namespace

void EventQueue::post(std::function<void()> work) {
  data().items.push_back(std::move(work));
  scheduleDrain();
}

std::size_t EventQueue::drain() {
  auto& queue = data();
  std::size_t ran = 0;
  while (!queue.items.empty()) {
    auto work = std::move(queue.items.front());
    // Removed before it runs, so a nested drain() starts with the next item instead of running
    // this one twice.
    queue.items.pop_front();
    ++ran;
    try {
      work();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Kestrow: uncaught error on the event queue: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "Kestrow: uncaught error on the event queue (not a std::exception)\n");
    }
  }
  return ran;
}

bool EventQueue::empty() { return data().items.empty(); }

}  // namespace kestrow::platform
