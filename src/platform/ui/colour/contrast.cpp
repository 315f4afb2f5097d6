#include "platform/ui/colour/contrast.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/colour/colour_math.h"

namespace kestrow::platform {

namespace {

// A found tone may miss the ratio by this much through rounding and still be accepted.
constexpr double kContrastRatioTolerance = 0.04;
// How far past the exact tone an answer is moved, so that the solver's rounding to 8-bit sRGB
// cannot take it back under the ratio.
constexpr double kToneMargin = 0.4;

double ratioOfYs(double y1, double y2) {
  const double lighter = std::max(y1, y2);
  const double darker = lighter == y2 ? y1 : y2;
  return (lighter + 5.0) / (darker + 5.0);
}

}  // namespace

double Contrast::ratioOfTones(double toneA, double toneB) {
  return ratioOfYs(yFromLstar(std::clamp(toneA, 0.0, 100.0)), yFromLstar(std::clamp(toneB, 0.0, 100.0)));
}

double Contrast::lighter(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) {
    return -1.0;
  }
  const double darkY = yFromLstar(tone);
  const double lightY = ratio * (darkY + 5.0) - 5.0;
  const double realContrast = ratioOfYs(lightY, darkY);
  if (realContrast < ratio && std::fabs(realContrast - ratio) > kContrastRatioTolerance) {
    return -1.0;
  }
  const double answer = lstarFromY(lightY) + kToneMargin;
  if (answer < 0.0 || answer > 100.0) {
    return -1.0;
  }
  return answer;
}

double Contrast::darker(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) {
    return -1.0;
  }
  const double lightY = yFromLstar(tone);
  const double darkY = (lightY + 5.0) / ratio - 5.0;
  const double realContrast = ratioOfYs(lightY, darkY);
  if (realContrast < ratio && std::fabs(realContrast - ratio) > kContrastRatioTolerance) {
    return -1.0;
  }
  const double answer = lstarFromY(darkY) - kToneMargin;
  if (answer < 0.0 || answer > 100.0) {
    return -1.0;
  }
  return answer;
}

double Contrast::lighterUnsafe(double tone, double ratio) {
  const double safe = lighter(tone, ratio);
  return safe < 0.0 ? 100.0 : safe;
}

double Contrast::darkerUnsafe(double tone, double ratio) {
  const double safe = darker(tone, ratio);
  return safe < 0.0 ? 0.0 : safe;
}

}  // namespace kestrow::platform
