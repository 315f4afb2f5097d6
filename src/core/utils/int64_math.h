#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "core/error/exceptions.h"

// Arithmetic on signed 64-bit values that are stored or typed by the user, and so may be anything.
//
// Sums, differences, products and quotients wrap around as two's-complement integers do: the
// operands go through unsigned arithmetic, whose overflow is defined, and back. Unit conversions
// (minutes to seconds, seconds to microseconds) never wrap: a result that does not fit throws
// IntegerOverflowError, since a wrapped duration would be silently wrong.
namespace kestrow::int64 {

inline constexpr std::int64_t minValue = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t maxValue = std::numeric_limits<std::int64_t>::max();

constexpr std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

constexpr std::int64_t wrappingSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

constexpr std::int64_t wrappingMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// The sum, stopped at the largest or smallest value instead of wrapping: for totals, where a
// wrapped figure would be plainly wrong and the largest one merely very large.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  if (b > 0 && a > maxValue - b) return maxValue;
  if (b < 0 && a < minValue - b) return minValue;
  return a + b;
}

// Quotient truncated toward zero. The one quotient that does not fit, minValue / -1, wraps to
// minValue.
inline std::int64_t wrappingDiv(std::int64_t a, std::int64_t b) {
  if (b == 0) throw IntegerDivisionByZeroError();
  if (b == -1) return wrappingSub(0, a);
  return a / b;
}

// Remainder with the sign of the dividend (a == wrappingDiv(a, b) * b + wrappingRem(a, b)).
inline std::int64_t wrappingRem(std::int64_t a, std::int64_t b) {
  if (b == 0) throw IntegerDivisionByZeroError();
  if (b == -1) return 0;
  return a % b;
}

// value * factor, or IntegerOverflowError naming what was being converted.
inline std::int64_t checkedScale(std::int64_t value, std::int64_t factor, const char* what) {
  std::int64_t result = 0;
  if (__builtin_mul_overflow(value, factor, &result)) {
    throw IntegerOverflowError(std::to_string(value) + " " + what +
                               " cannot be represented as a 64-bit integer.");
  }
  return result;
}

// a + b, or IntegerOverflowError naming what was being added.
inline std::int64_t checkedAdd(std::int64_t a, std::int64_t b, const char* what) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) {
    throw IntegerOverflowError(std::to_string(a) + " + " + std::to_string(b) + " " + what +
                               " cannot be represented as a 64-bit integer.");
  }
  return result;
}

inline std::int64_t minutesToSeconds(std::int64_t minutes) {
  return checkedScale(minutes, 60, "minutes in seconds");
}

inline std::int64_t secondsToMicroseconds(std::int64_t seconds) {
  return checkedScale(seconds, 1'000'000, "seconds in microseconds");
}

}  // namespace kestrow::int64
