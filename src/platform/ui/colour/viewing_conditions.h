#pragma once

#include "platform/ui/colour/colour_math.h"

namespace kestrow::platform {

// The surroundings a colour is judged in, as the CAM16 appearance model needs them: the white
// point, how bright the adapting field is, the background's lightness and the surround.
//
// Every colour of the scheme is judged under the same standard conditions (D65 white, an adapting
// luminance of a mid-grey page at 200 lux, a mid-grey background, an average surround), so only
// that set is ever built.
struct ViewingConditions {
  double backgroundYRatio = 0.0;  // n: background luminance over white luminance
  double achromaticWhite = 0.0;   // A_w: achromatic response of the white point
  double nbb = 0.0;               // background induction factor (equals N_cb)
  double ncb = 0.0;
  double c = 0.0;       // surround exponential non-linearity
  double nc = 0.0;      // chromatic induction factor
  ColourVector rgbD{};  // degree-of-adaptation discount per cone response
  double fl = 0.0;      // luminance-level adaptation factor F_L
  double flRoot = 0.0;  // F_L^0.25
  double z = 0.0;       // base exponential non-linearity

  static const ViewingConditions& standard();
};

}  // namespace kestrow::platform
