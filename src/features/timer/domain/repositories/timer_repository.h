#pragma once

namespace kestrow {

// The timer's repository: no operations yet, since sessions are not stored.
class TimerRepository {
 public:
  virtual ~TimerRepository() = default;
};

}  // namespace kestrow
