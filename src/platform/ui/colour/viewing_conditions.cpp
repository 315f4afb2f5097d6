/*
 * Reduces a white point, an adapting luminance, a background lightness and a surround to the
 * constants CAM16 needs. make() works in dependency order: the adaptation gains and luminance
 * factor come first, because the white point's own response at the end is computed from them.
 * standard() runs make() on its first call and returns the same object from then on.
 */
#include "platform/ui/colour/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrow::platform {

namespace {

double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

ViewingConditions make(const ColourVector& whitePoint, double adaptingLuminance, double backgroundLstar,
                       double surround) {
  // The white point in CAM16's sharpened cone space.
  const double rW = whitePoint[0] * 0.401288 + whitePoint[1] * 0.650173 + whitePoint[2] * -0.051461;
  const double gW = whitePoint[0] * -0.250268 + whitePoint[1] * 1.204414 + whitePoint[2] * 0.045854;
  const double bW = whitePoint[0] * -0.002079 + whitePoint[1] * 0.048952 + whitePoint[2] * 0.953127;

  // The average surround, 2.0, gives f = 0.8 + 0.2 = 1.0 and c = 0.69. Both branches give 0.59 at
  // f = 0.9, so c has no jump there.
  const double f = 0.8 + surround / 10.0;
  const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
  double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
  d = std::clamp(d, 0.0, 1.0);

  ViewingConditions vc;
  vc.nc = f;
  vc.c = c;
  // At d = 1 a gain scales the white's cone response to 100; at d = 0 it is 1 and changes nothing.
  vc.rgbD = {d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d, d * (100.0 / bW) + 1.0 - d};

  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double k4F = 1.0 - k4;
  vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  vc.flRoot = std::pow(vc.fl, 0.25);

  vc.backgroundYRatio = yFromLstar(backgroundLstar) / whitePoint[1];
  vc.z = 1.48 + std::sqrt(vc.backgroundYRatio);
  vc.nbb = 0.725 / std::pow(vc.backgroundYRatio, 0.2);
  vc.ncb = vc.nbb;

  const double rFactor = std::pow(vc.fl * vc.rgbD[0] * rW / 100.0, 0.42);
  const double gFactor = std::pow(vc.fl * vc.rgbD[1] * gW / 100.0, 0.42);
  const double bFactor = std::pow(vc.fl * vc.rgbD[2] * bW / 100.0, 0.42);
  const double rA = 400.0 * rFactor / (rFactor + 27.13);
  const double gA = 400.0 * gFactor / (gFactor + 27.13);
  const double bA = 400.0 * bFactor / (bFactor + 27.13);
  vc.achromaticWhite = (2.0 * rA + gA + 0.05 * bA) * vc.nbb;
  return vc;
}

}  // namespace

const ViewingConditions& ViewingConditions::standard() {
  // The adapting luminance is about 11.7: 200 / pi times 18.4 / 100.
  static const ViewingConditions conditions =
      make({95.047, 100.0, 108.883}, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0);
  return conditions;
}

}  // namespace kestrow::platform
