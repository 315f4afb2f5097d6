#pragma once

#include <cstdint>

#include "platform/ui/colour/hct.h"

namespace kestrow::platform {

// Every tone (0 black to 100 white) of one hue at one chroma. Tones whose chroma sRGB cannot hold
// get the most it can.
class TonalPalette {
 public:
  static TonalPalette fromHueAndChroma(double hue, double chroma);

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }
  // The palette's most representative colour: the tone nearest 50 that reaches the palette's
  // chroma, or, when no tone does, the tone with the most chroma.
  const Hct& keyColour() const { return keyColour_; }

  std::uint32_t tone(double tone) const;
  Hct hct(double tone) const { return Hct::fromArgb(this->tone(tone)); }

 private:
  TonalPalette(double hue, double chroma, Hct keyColour)
      : hue_(hue), chroma_(chroma), keyColour_(keyColour) {}

  double hue_;
  double chroma_;
  Hct keyColour_;
};

}  // namespace kestrow::platform
