#pragma once

#include <QCoro/QCoroTask>

#include <array>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/state/announcer.h"
#include "platform/state/event_queue.h"
#include "platform/state/subscription.h"
#include "platform/support/type_name.h"

namespace kestrow::platform {

template <typename State>
class Emitter;

// The current state of a state machine and the listeners that follow it.
//
// Publishing replaces the current state at once, then tells every listener, in the order they
// subscribed. A state equal to the current one is dropped, except the very first publication, so
// listeners are only woken by real changes.
template <typename State>
class StateStream {
 public:
  using Listener = std::function<void(const State&)>;

  explicit StateStream(State initial) : _state(std::move(initial)) {}
  StateStream(const StateStream&) = delete;
  StateStream& operator=(const StateStream&) = delete;
  virtual ~StateStream() = default;

  const State& state() const { return _state; }

  // Calls `listener` with every state published from now on (not with the current one).
  Subscription subscribe(Listener listener) { return _listeners.subscribe(std::move(listener)); }

 protected:
  void publish(State next) {
    if (_published && next == _state) return;
    _published = true;
    _state = std::move(next);
    _listeners.announce(_state);
  }

 private:
  friend class Emitter<State>;

  State _state;
  bool _published = false;
  Announcer<State> _listeners;
};

// What a handler publishes through.
template <typename State>
class Emitter final {
 public:
  explicit Emitter(StateStream<State>& stream) : _stream(&stream) {}

  void operator()(State next) const { _stream->publish(std::move(next)); }
  const State& state() const { return _stream->state(); }

 private:
  StateStream<State>* _stream;
};

// An event-driven state machine over a variant of event records.
//
// - `add` never runs a handler inside the call: events are delivered later through the
//   EventQueue, in the order added.
// - Each delivered event goes to the handler registered for its exact alternative, and that handler
//   starts at once, even while handlers of earlier events wait at a `co_await`.
// - An exception that escapes a handler is reported on stderr as an uncaught error; the state
//   stays as the handler left it and later events are handled as before.
//
// A machine must outlive the handlers it has started: the ones in this program live for the
// whole run.
template <typename Event, typename State>
class Bloc : public StateStream<State> {
 public:
  using EventType = Event;
  using StateType = State;

  explicit Bloc(State initial)
      : StateStream<State>(std::move(initial)), _alive(std::make_shared<bool>(true)) {}

  void add(Event event) {
    if (!_handlers[event.index()]) {
      throw std::logic_error("No handler is registered in " + typeName(typeid(*this)) + " for " +
                             eventName(event));
    }
    EventQueue::post([this, alive = std::weak_ptr<bool>(_alive), event = std::move(event)] {
      if (alive.expired()) return;  // The machine went away before its event was delivered.
      // The task is not kept: it finishes on its own and reports its own errors.
      [[maybe_unused]] auto task = run(event);
    });
  }

 protected:
  using Handler = std::function<QCoro::Task<>(const Event&, Emitter<State>&)>;

  // Registers the handler for events of type `E`; each type takes exactly one handler.
  template <typename E>
  void on(std::function<QCoro::Task<>(const E&, Emitter<State>&)> handler) {
    constexpr auto index = alternativeIndex<E>();
    if (_handlers[index]) {
      throw std::logic_error("A handler for " + typeName<E>() + " is already registered in " +
                             typeName(typeid(*this)));
    }
    _handlers[index] = [handler = std::move(handler)](const Event& event, Emitter<State>& emit) {
      return handler(std::get<E>(event), emit);
    };
  }

  template <typename E, typename Self>
  void on(QCoro::Task<> (Self::*handler)(const E&, Emitter<State>&)) {
    auto* self = static_cast<Self*>(this);
    on<E>(std::function<QCoro::Task<>(const E&, Emitter<State>&)>(
        [self, handler](const E& event, Emitter<State>& emit) { return (self->*handler)(event, emit); }));
  }

  // Writes an error that escaped a handler to stderr. The program goes on.
  virtual void reportUncaughtError(const Event& event, std::exception_ptr error) const {
    std::string what;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& caught) {
      what = caught.what();
    } catch (...) {
      what = "an error that is not a std::exception";
    }
    std::fprintf(stderr, "Kestrow: uncaught error in %s while handling %s: %s\n",
                 typeName(typeid(*this)).c_str(), eventName(event).c_str(), what.c_str());
    std::fflush(stderr);
  }

 private:
  template <typename E, std::size_t I = 0>
  static constexpr std::size_t alternativeIndex() {
    static_assert(I < std::variant_size_v<Event>, "not an alternative of this machine's events");
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Event>, E>) {
      return I;
    } else {
      return alternativeIndex<E, I + 1>();
    }
  }

  static std::string eventName(const Event& event) {
    return std::visit([](const auto& alternative) { return typeName(typeid(alternative)); }, event);
  }

  // Owns the event for as long as its handler runs, so handlers may hold it by reference.
  QCoro::Task<> run(Event event) {
    Emitter<State> emit(*this);
    try {
      co_await _handlers[event.index()](event, emit);
    } catch (...) {
      reportUncaughtError(event, std::current_exception());
    }
  }

  std::array<Handler, std::variant_size_v<Event>> _handlers{};
  std::shared_ptr<bool> _alive;
};

}  // namespace kestrow::platform
