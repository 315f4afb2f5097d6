/*
 * Gives indexed access to the named fields of ColourScheme through a table of member pointers, and
 * builds the dark scheme from a seed colour. A role's numeric value picks the table entry, and the
 * entry picks the field in whichever scheme the call is made on. Compile-time checks guard the
 * table's completeness but not its order, which has to follow ColourRole by hand.
 */
#include "platform/ui/colour/colour_scheme.h"

#include <array>

#include "platform/ui/colour/dynamic_scheme.h"
#include "platform/ui/colour/hct.h"

namespace kestrow::platform {

namespace {

using Field = std::uint32_t ColourScheme::*;

// In the order of ColourRole.
constexpr std::array<Field, kColourRoleCount> kFields{
    &ColourScheme::primary,
    &ColourScheme::onPrimary,
    &ColourScheme::primaryContainer,
    &ColourScheme::onPrimaryContainer,
    &ColourScheme::primaryFixed,
    &ColourScheme::primaryFixedDim,
    &ColourScheme::onPrimaryFixed,
    &ColourScheme::onPrimaryFixedVariant,
    &ColourScheme::secondary,
    &ColourScheme::onSecondary,
    &ColourScheme::secondaryContainer,
    &ColourScheme::onSecondaryContainer,
    &ColourScheme::secondaryFixed,
    &ColourScheme::secondaryFixedDim,
    &ColourScheme::onSecondaryFixed,
    &ColourScheme::onSecondaryFixedVariant,
    &ColourScheme::tertiary,
    &ColourScheme::onTertiary,
    &ColourScheme::tertiaryContainer,
    &ColourScheme::onTertiaryContainer,
    &ColourScheme::tertiaryFixed,
    &ColourScheme::tertiaryFixedDim,
    &ColourScheme::onTertiaryFixed,
    &ColourScheme::onTertiaryFixedVariant,
    &ColourScheme::error,
    &ColourScheme::onError,
    &ColourScheme::errorContainer,
    &ColourScheme::onErrorContainer,
    &ColourScheme::surface,
    &ColourScheme::onSurface,
    &ColourScheme::surfaceDim,
    &ColourScheme::surfaceBright,
    &ColourScheme::surfaceContainerLowest,
    &ColourScheme::surfaceContainerLow,
    &ColourScheme::surfaceContainer,
    &ColourScheme::surfaceContainerHigh,
    &ColourScheme::surfaceContainerHighest,
    &ColourScheme::onSurfaceVariant,
    &ColourScheme::outline,
    &ColourScheme::outlineVariant,
    &ColourScheme::shadow,
    &ColourScheme::scrim,
    &ColourScheme::inverseSurface,
    &ColourScheme::inverseOnSurface,
    &ColourScheme::inversePrimary,
    &ColourScheme::surfaceTint,
    &ColourScheme::surfaceVariant,
    &ColourScheme::background,
    &ColourScheme::onBackground,
};

// Every role has a field of its own and every field a role.
constexpr bool fieldsAreDistinct() {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    // A table with too few entries is padded with null member pointers, so this check catches a
    // role left without a field.
    if (kFields[i] == nullptr) return false;
    // Starting after i compares each pair once; a repeated field would make two roles share one
    // colour.
    for (std::size_t j = i + 1; j < kFields.size(); ++j) {
      if (kFields[i] == kFields[j]) return false;
    }
  }
  return true;
}
static_assert(fieldsAreDistinct());
// Distinct entries alone would not reveal a field missing from the table. With 49 roles the struct
// must be 196 bytes, so an extra colour field without a role stops the build.
static_assert(sizeof(ColourScheme) == kColourRoleCount * sizeof(std::uint32_t));

}  // namespace

std::uint32_t ColourScheme::argb(ColourRole role) const {
  return this->*kFields.at(static_cast<std::size_t>(role));
}

std::uint32_t& ColourScheme::argb(ColourRole role) {
  return this->*kFields.at(static_cast<std::size_t>(role));
}

ColourScheme darkTonalSpotScheme(std::uint32_t seedArgb) {
  // The seed is converted to HCT first, the variant derives its scheme from that, and colours()
  // yields the plain values that are returned.
  return DynamicScheme::tonalSpot(Hct::fromArgb(seedArgb), /*isDark=*/true, /*contrastLevel=*/0.0).colours();
}

}  // namespace kestrow::platform
