#pragma once

namespace kestrow {

// Nothing about sessions is kept between runs; the timer's storage exists so the feature has the
// same layers as every other, ready for the day it keeps something.
class TimerLocalDataSource {
 public:
  virtual ~TimerLocalDataSource() = default;
};

class TimerLocalDataSourceImpl final : public TimerLocalDataSource {};

}  // namespace kestrow
