#pragma once

#include <cstdint>

#include "platform/ui/colour/colour_role.h"
#include "platform/ui/colour/colour_scheme.h"
#include "platform/ui/colour/hct.h"
#include "platform/ui/colour/tonal_palette.h"

namespace kestrow::platform {

enum class PaletteRole { primary, secondary, tertiary, neutral, neutralVariant, error };

// A seed colour's palettes together with the light/dark choice and the contrast level: all a
// colour role needs to resolve to a tone and then to a colour.
class DynamicScheme {
 public:
  // The "tonal spot" variant: primary at chroma 36 in the seed's hue, secondary at 16, tertiary at
  // 24 turned 60 degrees, neutrals at 6 and 8, and the fixed red error palette. contrastLevel runs
  // from -1 (reduced) through 0 (standard) to 1 (high). Only the dark scheme at standard contrast is
  // pinned to reference colours; light schemes and other levels follow the same rules unchecked.
  static DynamicScheme tonalSpot(const Hct& source, bool isDark, double contrastLevel);

  const Hct& source() const { return source_; }
  bool isDark() const { return isDark_; }
  double contrastLevel() const { return contrastLevel_; }

  const TonalPalette& palette(PaletteRole role) const;
  const TonalPalette& primaryPalette() const { return primary_; }
  const TonalPalette& secondaryPalette() const { return secondary_; }
  const TonalPalette& tertiaryPalette() const { return tertiary_; }
  const TonalPalette& neutralPalette() const { return neutral_; }
  const TonalPalette& neutralVariantPalette() const { return neutralVariant_; }
  const TonalPalette& errorPalette() const { return error_; }

  // The tone a role resolves to after its contrast and pairing rules, and its colour.
  double tone(ColourRole role) const;
  std::uint32_t argb(ColourRole role) const;
  ColourScheme colours() const;

 private:
  DynamicScheme(const Hct& source, bool isDark, double contrastLevel, TonalPalette primary,
                TonalPalette secondary, TonalPalette tertiary, TonalPalette neutral,
                TonalPalette neutralVariant, TonalPalette error);

  Hct source_;
  bool isDark_;
  double contrastLevel_;
  TonalPalette primary_;
  TonalPalette secondary_;
  TonalPalette tertiary_;
  TonalPalette neutral_;
  TonalPalette neutralVariant_;
  TonalPalette error_;
};

}  // namespace kestrow::platform
