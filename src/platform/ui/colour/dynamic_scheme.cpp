/*
 * Builds the palettes from a seed's hue and turns colour roles into tones and ARGB values. tone()
 * hands the whole scheme to the role's DynamicColour rule, which reads back the dark flag and
 * contrast level and may resolve other roles on the way. argb() then looks the resulting tone up
 * in the palette that the same rule names, and colours() repeats this for each role.
 */
#include "platform/ui/colour/dynamic_scheme.h"

#include <utility>

#include "platform/ui/colour/colour_math.h"
#include "platform/ui/colour/dynamic_colour.h"

namespace kestrow::platform {

DynamicScheme::DynamicScheme(const Hct& source, bool isDark, double contrastLevel, TonalPalette primary,
                             TonalPalette secondary, TonalPalette tertiary, TonalPalette neutral,
                             TonalPalette neutralVariant, TonalPalette error)
    : source_(source),
      isDark_(isDark),
      contrastLevel_(contrastLevel),
      primary_(std::move(primary)),
      secondary_(std::move(secondary)),
      tertiary_(std::move(tertiary)),
      neutral_(std::move(neutral)),
      neutralVariant_(std::move(neutralVariant)),
      error_(std::move(error)) {}

DynamicScheme DynamicScheme::tonalSpot(const Hct& source, bool isDark, double contrastLevel) {
  const double hue = source.hue();
  // The palettes take only the hue from the seed, and the error palette not even that. Adding 60
  // can pass 360, e.g. 330 gives 390, hence sanitisedDegrees.
  return DynamicScheme(source, isDark, contrastLevel, TonalPalette::fromHueAndChroma(hue, 36.0),
                       TonalPalette::fromHueAndChroma(hue, 16.0),
                       TonalPalette::fromHueAndChroma(sanitisedDegrees(hue + 60.0), 24.0),
                       TonalPalette::fromHueAndChroma(hue, 6.0), TonalPalette::fromHueAndChroma(hue, 8.0),
                       TonalPalette::fromHueAndChroma(25.0, 84.0));
}

const TonalPalette& DynamicScheme::palette(PaletteRole role) const {
  switch (role) {
    case PaletteRole::primary:
      return primary_;
    case PaletteRole::secondary:
      return secondary_;
    case PaletteRole::tertiary:
      return tertiary_;
    case PaletteRole::neutral:
      return neutral_;
    case PaletteRole::neutralVariant:
      return neutralVariant_;
    case PaletteRole::error:
      return error_;
  }
  // Reached only by a value outside the enumerators, since each of those returns above.
  return neutral_;
}

double DynamicScheme::tone(ColourRole role) const { return DynamicColour::of(role).tone(*this); }

std::uint32_t DynamicScheme::argb(ColourRole role) const {
  return palette(DynamicColour::of(role).palette).tone(tone(role));
}

ColourScheme DynamicScheme::colours() const {
  ColourScheme scheme;
  // Relies on the ColourRole values running from 0 without gaps.
  for (std::size_t i = 0; i < kColourRoleCount; ++i) {
    const auto role = static_cast<ColourRole>(i);
    scheme.argb(role) = argb(role);
  }
  return scheme;
}

}  // namespace kestrow::platform
