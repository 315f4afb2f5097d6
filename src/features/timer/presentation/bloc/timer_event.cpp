/*
 * Turns a timer event into one line of text for a reader, its type name followed by some of the
 * values it carries in parentheses.
 */
#include "features/timer/presentation/bloc/timer_event.h"

namespace kestrow {
namespace {

// std::visit needs an overload for every alternative of TimerEvent, so a type added to the variant
// does not compile until it has one here.
struct Describe {
  std::string operator()(const TimerStarted& event) const {
    // The shape is left out: two starts that differ only in it compare unequal yet read the same.
    return "TimerStarted(" + std::to_string(event.totalTargetMinutes) + ", " + event.settings.toString() + ")";
  }
  std::string operator()(const TimerPaused&) const { return "TimerPaused()"; }
  std::string operator()(const TimerResumed&) const { return "TimerResumed()"; }
  std::string operator()(const TimerStopped&) const { return "TimerStopped()"; }
  std::string operator()(const TimerTicked& event) const { return "TimerTicked(" + event.now.toString() + ")"; }
  std::string operator()(const TimerRestored& event) const { return "TimerRestored(" + event.state.toString() + ")"; }
  std::string operator()(const TimerSkipped&) const { return "TimerSkipped()"; }
  std::string operator()(const TimerExtended& event) const {
    // Bare seconds, so five more minutes read "TimerExtended(300)".
    return "TimerExtended(" + std::to_string(event.seconds) + ")";
  }
  std::string operator()(const TimerPersonAway& event) const {
    return "TimerPersonAway(" + toString(event.reason) + ", since " + event.since.toString() + ")";
  }
  std::string operator()(const TimerPersonBack&) const { return "TimerPersonBack()"; }
  std::string operator()(const TimerPhaseRestarted&) const { return "TimerPhaseRestarted()"; }
};

}  // namespace

std::string toString(const TimerEvent& event) { return std::visit(Describe{}, event); }

}  // namespace kestrow
