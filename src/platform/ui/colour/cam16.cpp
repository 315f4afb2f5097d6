/*
 * Turns an sRGB colour into CAM16 hue, chroma and J in one forward pass: XYZ to cone responses,
 * discounting and compression, opponent axes, then the three results. The viewing-condition
 * constants come from one shared standard set, so results are comparable with each other.
 */
#include "platform/ui/colour/cam16.h"

#include <cmath>
#include <numbers>

#include "platform/ui/colour/colour_math.h"
#include "platform/ui/colour/viewing_conditions.h"

namespace kestrow::platform {

namespace {

double signum(double x) { return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); }

// Post-adaptation non-linear compression of one discounted cone response.
double adapted(double discounted, double fl) {
  const double factor = std::pow(fl * std::fabs(discounted) / 100.0, 0.42);
  // The power is taken of the magnitude and the sign put back afterwards, since a negative base
  // with a fractional exponent gives NaN. The result stays between -400 and 400.
  return signum(discounted) * 400.0 * factor / (factor + 27.13);
}

}  // namespace

Cam16 Cam16::fromArgb(std::uint32_t argb) {
  const ViewingConditions& vc = ViewingConditions::standard();
  const ColourVector xyz = xyzFromArgb(argb);
  const double x = xyz[0];
  const double y = xyz[1];
  const double z = xyz[2];

  const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
  const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
  const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;

  const double rA = adapted(vc.rgbD[0] * rC, vc.fl);
  const double gA = adapted(vc.rgbD[1] * gC, vc.fl);
  const double bA = adapted(vc.rgbD[2] * bC, vc.fl);

  // Opponent dimensions: redness-greenness a, yellowness-blueness b.
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

  const double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
  // atan2 returns -180 to 180, so -30 becomes 330.
  const double hue = degrees < 0.0 ? degrees + 360.0 : (degrees >= 360.0 ? degrees - 360.0 : degrees);

  const double achromatic = p2 * vc.nbb;
  const double j = 100.0 * std::pow(achromatic / vc.achromaticWhite, vc.c * vc.z);

  // Hues below 20.14 move up a turn for the eccentricity formula only: 10 is used as 370, while
  // the returned hue stays 10.
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eccentricity = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eccentricity * vc.nc * vc.ncb;
  // The 0.305 keeps the divisor above zero for black, whose responses are all 0 and which
  // therefore gets chroma 0.
  const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.backgroundYRatio), 0.73);
  const double chroma = alpha * std::sqrt(j / 100.0);
  return Cam16(hue, chroma, j);
}

}  // namespace kestrow::platform
