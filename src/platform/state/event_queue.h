#pragma once

#include <cstddef>
#include <functional>

namespace kestrow::platform {

// The one queue through which state machines deliver their events. Work posted here runs on the UI
// event loop after the posting call has returned, strictly in posting order; work posted while the
// queue drains runs in the same drain, after everything posted before it.
//
// Routing deliveries through a queue of our own (rather than one queued Qt call per event) lets
// virtual-time tests know exactly when every delivered event has been handled.
class EventQueue final {
 public:
  // Appends `work` and makes sure a drain is scheduled on the event loop.
  static void post(std::function<void()> work);

  // Runs queued work until the queue is empty; returns how many items ran. Safe to call from
  // inside a drain. Tests call it to settle; the event loop calls it on its own otherwise.
  static std::size_t drain();

  static bool empty();
};

}  // namespace kestrow::platform
