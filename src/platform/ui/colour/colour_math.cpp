/*
 * Converts colours step by step between packed sRGB, linear light, XYZ and L*, each function
 * building on the simpler ones. The two transfer curves and the two L* curves are piecewise, and
 * each pair must keep matching breakpoints so that a round trip lands on the same branch.
 */
#include "platform/ui/colour/colour_math.h"

#include <algorithm>
#include <cmath>

namespace kestrow::platform {

namespace {

// CIE L* is a cube root above this relative luminance and linear below it.
constexpr double kLabEpsilon = 216.0 / 24389.0;
constexpr double kLabKappa = 24389.0 / 27.0;

double labF(double t) {
  if (t > kLabEpsilon) {
    return std::cbrt(t);
  }
  // The branches meet at the threshold: kappa times epsilon is 8, and (8 + 16) / 116 = 6/29, which
  // is also the cube root of 216/24389.
  return (kLabKappa * t + 16.0) / 116.0;
}

double labInverseF(double ft) {
  const double cubed = ft * ft * ft;
  // The cube is what labF would have received, so testing it picks the branch labF used.
  if (cubed > kLabEpsilon) {
    return cubed;
  }
  return (116.0 * ft - 16.0) / kLabKappa;
}

}  // namespace

ColourVector multiply(const ColourMatrix& matrix, const ColourVector& vector) {
  ColourVector result{};
  for (std::size_t row = 0; row < 3; ++row) {
    result[row] = vector[0] * matrix[row][0] + vector[1] * matrix[row][1] + vector[2] * matrix[row][2];
  }
  return result;
}

double linearisedChannel(int channel) {
  const double normalised = channel / 255.0;
  if (normalised <= 0.040449936) {
    return normalised / 12.92 * 100.0;
  }
  return std::pow((normalised + 0.055) / 1.055, 2.4) * 100.0;
}

// Nothing is clamped here: light outside 0-100 gives a value outside 0-255, and negative light
// takes the linear branch, away from the fractional power.
double exactDelinearisedChannel(double linear) {
  const double normalised = linear / 100.0;
  double encoded = 0.0;
  if (normalised <= 0.0031308) {
    encoded = normalised * 12.92;
  } else {
    encoded = 1.055 * std::pow(normalised, 1.0 / 2.4) - 0.055;
  }
  return encoded * 255.0;
}

int delinearisedChannel(double linear) {
  // Halves round upwards, and everything outside the channel's range is clamped into it.
  const double rounded = std::floor(exactDelinearisedChannel(linear) + 0.5);
  return static_cast<int>(std::clamp(rounded, 0.0, 255.0));
}

std::uint32_t argbFromLinearRgb(const ColourVector& linearRgb) {
  return argbFromRgb(delinearisedChannel(linearRgb[0]), delinearisedChannel(linearRgb[1]),
                     delinearisedChannel(linearRgb[2]));
}

ColourVector xyzFromArgb(std::uint32_t argb) {
  return multiply(kSrgbToXyz, {linearisedChannel(redOf(argb)), linearisedChannel(greenOf(argb)),
                               linearisedChannel(blueOf(argb))});
}

// For example, L* 50 gives 66 / 116 = 0.569, whose cube is 0.184, so Y is about 18.4.
double yFromLstar(double lstar) { return 100.0 * labInverseF((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return 116.0 * labF(y / 100.0) - 16.0; }

double lstarFromArgb(std::uint32_t argb) { return lstarFromY(xyzFromArgb(argb)[1]); }

std::uint32_t argbFromLstar(double lstar) {
  const int channel = delinearisedChannel(yFromLstar(lstar));
  return argbFromRgb(channel, channel, channel);
}

double sanitisedDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its argument: -390 leaves -30, which becomes 330.
  if (degrees < 0.0) {
    degrees += 360.0;
  }
  return degrees;
}

}  // namespace kestrow::platform
