#pragma once

namespace kestrow::platform {

// A value that follows the scheme's contrast level: `low` at -1, `normal` at 0, `medium` at 0.5 and
// `high` at 1, linear in between.
struct ContrastCurve {
  double low = 0.0;
  double normal = 0.0;
  double medium = 0.0;
  double high = 0.0;

  static constexpr ContrastCurve constant(double value) { return {value, value, value, value}; }

  constexpr double at(double contrastLevel) const {
    if (contrastLevel <= -1.0) return low;
    if (contrastLevel < 0.0) return lerp(low, normal, (contrastLevel + 1.0) / 1.0);
    if (contrastLevel < 0.5) return lerp(normal, medium, contrastLevel / 0.5);
    if (contrastLevel < 1.0) return lerp(medium, high, (contrastLevel - 0.5) / 0.5);
    return high;
  }

 private:
  static constexpr double lerp(double start, double stop, double amount) {
    return (1.0 - amount) * start + amount * stop;
  }
};

}  // namespace kestrow::platform
