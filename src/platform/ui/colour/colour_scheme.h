/*
 * Holds a finished scheme as plain values that can be copied, compared and read either by field
 * name or by ColourRole. The role accessors reach the same storage as the fields, so a write
 * through one is seen through the other. A new colour needs a field here, a role in the
 * enumeration and an entry in the accessors' table.
 */
#pragma once

#include <cstdint>

#include "platform/ui/colour/colour_role.h"

namespace kestrow::platform {

// The resolved colours of a scheme, one 0xAARRGGBB value per role.
struct ColourScheme {
  // Zero is fully transparent black, alpha included, so a default-constructed scheme has no
  // visible colours until it is filled in. Fields must stay 32-bit values, as the size check
  // beside the accessors counts on one per role.
  std::uint32_t primary = 0;
  std::uint32_t onPrimary = 0;
  std::uint32_t primaryContainer = 0;
  std::uint32_t onPrimaryContainer = 0;
  std::uint32_t primaryFixed = 0;
  std::uint32_t primaryFixedDim = 0;
  std::uint32_t onPrimaryFixed = 0;
  std::uint32_t onPrimaryFixedVariant = 0;
  std::uint32_t secondary = 0;
  std::uint32_t onSecondary = 0;
  std::uint32_t secondaryContainer = 0;
  std::uint32_t onSecondaryContainer = 0;
  std::uint32_t secondaryFixed = 0;
  std::uint32_t secondaryFixedDim = 0;
  std::uint32_t onSecondaryFixed = 0;
  std::uint32_t onSecondaryFixedVariant = 0;
  std::uint32_t tertiary = 0;
  std::uint32_t onTertiary = 0;
  std::uint32_t tertiaryContainer = 0;
  std::uint32_t onTertiaryContainer = 0;
  std::uint32_t tertiaryFixed = 0;
  std::uint32_t tertiaryFixedDim = 0;
  std::uint32_t onTertiaryFixed = 0;
  std::uint32_t onTertiaryFixedVariant = 0;
  std::uint32_t error = 0;
  std::uint32_t onError = 0;
  std::uint32_t errorContainer = 0;
  std::uint32_t onErrorContainer = 0;
  std::uint32_t surface = 0;
  std::uint32_t onSurface = 0;
  std::uint32_t surfaceDim = 0;
  std::uint32_t surfaceBright = 0;
  std::uint32_t surfaceContainerLowest = 0;
  std::uint32_t surfaceContainerLow = 0;
  std::uint32_t surfaceContainer = 0;
  std::uint32_t surfaceContainerHigh = 0;
  std::uint32_t surfaceContainerHighest = 0;
  std::uint32_t onSurfaceVariant = 0;
  std::uint32_t outline = 0;
  std::uint32_t outlineVariant = 0;
  std::uint32_t shadow = 0;
  std::uint32_t scrim = 0;
  std::uint32_t inverseSurface = 0;
  std::uint32_t inverseOnSurface = 0;
  std::uint32_t inversePrimary = 0;
  std::uint32_t surfaceTint = 0;
  std::uint32_t surfaceVariant = 0;
  std::uint32_t background = 0;
  std::uint32_t onBackground = 0;

  std::uint32_t argb(ColourRole role) const;
  // The reference points into this scheme, so assigning to it changes the field, and it must not
  // outlive the object.
  std::uint32_t& argb(ColourRole role);

  // Equality compares the fields one by one, so a difference in a single role, even in alpha
  // alone, makes two schemes unequal.
  bool operator==(const ColourScheme&) const = default;
};

// The dark scheme Kestrow's interface uses: the "tonal spot" variant (a calm primary from the seed's
// hue, muted secondary and neutrals, a tertiary turned 60 degrees) at standard contrast.
ColourScheme darkTonalSpotScheme(std::uint32_t seedArgb);

}  // namespace kestrow::platform
