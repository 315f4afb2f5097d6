#pragma once

#include <cstdint>

namespace kestrow::platform {

// Finds the sRGB colour with a given CAM16 hue and chroma and a given L* tone.
//
// Most requests ask for more chroma than sRGB holds at that hue and tone. The answer is then the
// colour of that hue and tone with the most chroma the gamut allows. An exact answer is looked for
// first by Newton iteration on CAM16 lightness J; when it leaves the gamut, the gamut's boundary at
// the tone's luminance is searched for the hue instead.
class HctSolver {
 public:
  // hue in degrees (any value, wrapped), chroma >= 0, tone 0-100.
  static std::uint32_t solveToArgb(double hueDegrees, double chroma, double tone);
};

}  // namespace kestrow::platform
