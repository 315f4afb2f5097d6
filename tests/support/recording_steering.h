#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "features/timer/presentation/steering/session_steering.h"

namespace kestrow::testing {

// Writes down every steering asked of it, as "skip", "extend 5", "startNext"; carries none out.
class RecordingSteering final : public SessionSteering {
 public:
  void skip() override { asked.push_back("skip"); }
  void extend(std::int64_t minutes) override { asked.push_back("extend " + std::to_string(minutes)); }
  void startNext() override { asked.push_back("startNext"); }
  void restartPhase() override { asked.push_back("restartPhase"); }

  std::vector<std::string> asked;
};

}  // namespace kestrow::testing
