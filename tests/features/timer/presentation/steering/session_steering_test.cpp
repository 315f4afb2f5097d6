#include "features/timer/presentation/steering/session_steering.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/recording_steering.h"

namespace kestrow {
namespace {

// What a phase's notification offers, label by label, and what pressing each asks: a started phase
// can be skipped or extended by five minutes, a phase the session waits for can be started; a
// completed session, or a timer without a steering, offers nothing.
TEST(PhaseNotificationActions, NameThePhaseAndAskTheSteering) {
  struct Case {
    SessionPhaseType phase;
    bool waiting;
    std::vector<std::string> labels;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {SessionPhaseType::breakTime, false, {"Skip break", "+5 min"}, {"skip", "extend 5"}},
      {SessionPhaseType::focus, false, {"Skip focus", "+5 min"}, {"skip", "extend 5"}},
      {SessionPhaseType::breakTime, true, {"Start break"}, {"startNext"}},
      {SessionPhaseType::focus, true, {"Start focus"}, {"startNext"}},
      {SessionPhaseType::completed, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.phase) + (c.waiting ? " waiting" : ""));
    auto steering = std::make_shared<testing::RecordingSteering>();
    const auto actions = phaseNotificationActions(c.phase, c.waiting, steering);
    std::vector<std::string> labels;
    for (const auto& action : actions) {
      labels.push_back(action.label);
      EXPECT_FALSE(action.identifier.empty());
      action.run();
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(steering->asked, c.asked);
    EXPECT_TRUE(phaseNotificationActions(c.phase, c.waiting, nullptr).empty());
  }
  // A button pressed after the steering is gone does nothing.
  auto steering = std::make_shared<testing::RecordingSteering>();
  const auto actions = phaseNotificationActions(SessionPhaseType::focus, false, steering);
  steering.reset();
  for (const auto& action : actions) action.run();
}

}  // namespace
}  // namespace kestrow
