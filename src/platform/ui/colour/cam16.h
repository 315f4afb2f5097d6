#pragma once

#include <cstdint>

namespace kestrow::platform {

// How a colour appears under the standard viewing conditions, in the CAM16 model: hue angle,
// chroma and lightness J. Only the direction argb -> appearance lives here; the way back, which
// must also hold the tone fixed, is the HCT solver's job.
class Cam16 {
 public:
  static Cam16 fromArgb(std::uint32_t argb);

  double hue() const { return hue_; }  // degrees, [0, 360)
  double chroma() const { return chroma_; }
  double j() const { return j_; }

 private:
  Cam16(double hue, double chroma, double j) : hue_(hue), chroma_(chroma), j_(j) {}

  double hue_;
  double chroma_;
  double j_;
};

}  // namespace kestrow::platform
