/*
 * Checks 64-bit helpers at the ends of their range, where plain signed arithmetic would be
 * undefined behaviour in C++. Wrapping results come round modulo 2^64, saturating sums stop at the
 * nearer end, and zero divisors or unit conversions that do not fit throw. The tests share no
 * state, so their order does not matter.
 */
#include "core/utils/int64_math.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kestrow {
namespace {

using int64::maxValue;
using int64::minValue;

TEST(Int64Math, ArithmeticWrapsAsTwosComplement) {
  struct Case {
    std::int64_t a, b, sum, difference, product;
  };
  // The product of maxValue with itself is 2^126 - 2^64 + 1, which leaves 1 modulo 2^64; 2^32
  // squared is exactly 2^64 and leaves 0.
  const Case cases[] = {
      {2, 3, 5, -1, 6},
      {maxValue, 1, minValue, maxValue - 1, maxValue},
      {minValue, -1, maxValue, minValue + 1, minValue},
      {maxValue, maxValue, -2, 0, 1},
      {minValue, minValue, 0, 0, 0},
      {0x100000000, 0x100000000, 0x200000000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_EQ(int64::wrappingAdd(c.a, c.b), c.sum);
    EXPECT_EQ(int64::wrappingSub(c.a, c.b), c.difference);
    EXPECT_EQ(int64::wrappingMul(c.a, c.b), c.product);
  }
}

TEST(Int64Math, SaturatingSumsStopAtTheEnds) {
  struct Case {
    std::int64_t a, b, sum;
  };
  const Case cases[] = {
      {2, 3, 5},
      {-2, -3, -5},
      {maxValue, 1, maxValue},
      {maxValue, maxValue, maxValue},
      {minValue, -1, minValue},
      {minValue, minValue, minValue},
      {maxValue, minValue, -1},
      {maxValue - 1, 1, maxValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_EQ(int64::saturatingAdd(c.a, c.b), c.sum);
    // Swapped operands must clamp alike, whichever side holds the extreme value.
    EXPECT_EQ(int64::saturatingAdd(c.b, c.a), c.sum);
  }
}

TEST(Int64Math, DivisionTruncatesWrapsAndRefusesZero) {
  struct Case {
    std::int64_t a, b, quotient, remainder;
  };
  // The remainder takes the dividend's sign: -7 / 2 gives -3 and -1. The quotient of minValue and
  // -1 would be 2^63, one past maxValue, so it wraps to minValue.
  const Case cases[] = {
      {7, 2, 3, 1},        {-7, 2, -3, -1},          {7, -2, -3, 1},
      {12, -5, -2, 2},     {minValue, -1, minValue, 0}, {maxValue, minValue, 0, maxValue},
      {minValue, minValue, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
    EXPECT_EQ(int64::wrappingDiv(c.a, c.b), c.quotient);
    EXPECT_EQ(int64::wrappingRem(c.a, c.b), c.remainder);
  }
  EXPECT_THROW(int64::wrappingDiv(1, 0), IntegerDivisionByZeroError);
  EXPECT_THROW(int64::wrappingRem(minValue, 0), IntegerDivisionByZeroError);
}

TEST(Int64Math, UnitConversionsThrowInsteadOfOverflowing) {
  EXPECT_EQ(int64::minutesToSeconds(25), 1'500);
  EXPECT_EQ(int64::minutesToSeconds(-3), -180);
  EXPECT_EQ(int64::minutesToSeconds(maxValue / 60), maxValue / 60 * 60);
  EXPECT_EQ(int64::secondsToMicroseconds(minValue / 1'000'000), minValue / 1'000'000 * 1'000'000);
  // One minute past the largest that fits: 153722867280912931 * 60 exceeds maxValue by 53.
  for (const std::int64_t minutes : {maxValue / 60 + 1, minValue / 60 - 1, maxValue, minValue}) {
    SCOPED_TRACE(minutes);
    EXPECT_THROW(int64::minutesToSeconds(minutes), IntegerOverflowError);
  }
  for (const std::int64_t seconds : {maxValue / 1'000'000 + 1, minValue / 1'000'000 - 1, maxValue}) {
    SCOPED_TRACE(seconds);
    EXPECT_THROW(int64::secondsToMicroseconds(seconds), IntegerOverflowError);
  }
}

}  // namespace
}  // namespace kestrow
