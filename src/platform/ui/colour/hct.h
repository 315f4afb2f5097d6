#pragma once

#include <cstdint>

namespace kestrow::platform {

// A colour as hue and chroma from CAM16 and tone as CIE L*. Tone alone decides contrast, while
// hue and chroma can change without changing it, which is what the tonal palettes rely on.
//
// Always holds an sRGB colour: building one from hue, chroma and tone gives the closest colour sRGB
// has (the same hue and tone, chroma as near as the gamut allows), and the stored hue, chroma and
// tone are those of that colour.
class Hct {
 public:
  static Hct fromArgb(std::uint32_t argb);
  static Hct from(double hue, double chroma, double tone);

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }
  double tone() const { return tone_; }
  std::uint32_t argb() const { return argb_; }

 private:
  Hct(double hue, double chroma, double tone, std::uint32_t argb)
      : hue_(hue), chroma_(chroma), tone_(tone), argb_(argb) {}

  double hue_;
  double chroma_;
  double tone_;
  std::uint32_t argb_;
};

}  // namespace kestrow::platform
