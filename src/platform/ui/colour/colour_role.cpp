/*
 * Maps colour roles to their names and back through one table indexed by the enumeration's value.
 * A role added, removed or moved in the enumeration needs the same change at the same position in
 * the table, because a swapped pair would still compile and give wrong names in both directions.
 */
#include "platform/ui/colour/colour_role.h"

#include <array>

namespace kestrow::platform {

namespace {

// In the order of the enumeration.
constexpr std::array<std::string_view, kColourRoleCount> kNames{
    "primary",
    "onPrimary",
    "primaryContainer",
    "onPrimaryContainer",
    "primaryFixed",
    "primaryFixedDim",
    "onPrimaryFixed",
    "onPrimaryFixedVariant",
    "secondary",
    "onSecondary",
    "secondaryContainer",
    "onSecondaryContainer",
    "secondaryFixed",
    "secondaryFixedDim",
    "onSecondaryFixed",
    "onSecondaryFixedVariant",
    "tertiary",
    "onTertiary",
    "tertiaryContainer",
    "onTertiaryContainer",
    "tertiaryFixed",
    "tertiaryFixedDim",
    "onTertiaryFixed",
    "onTertiaryFixedVariant",
    "error",
    "onError",
    "errorContainer",
    "onErrorContainer",
    "surface",
    "onSurface",
    "surfaceDim",
    "surfaceBright",
    "surfaceContainerLowest",
    "surfaceContainerLow",
    "surfaceContainer",
    "surfaceContainerHigh",
    "surfaceContainerHighest",
    "onSurfaceVariant",
    "outline",
    "outlineVariant",
    "shadow",
    "scrim",
    "inverseSurface",
    "inverseOnSurface",
    "inversePrimary",
    "surfaceTint",
    "surfaceVariant",
    "background",
    "onBackground",
};

}  // namespace

// A value outside the enumeration makes at() throw std::out_of_range. The view points at a string
// literal, so it stays valid for the whole run.
std::string_view colourRoleName(ColourRole role) { return kNames.at(static_cast<std::size_t>(role)); }

// The match is exact, including case; an unknown name gives nullopt.
std::optional<ColourRole> colourRoleNamed(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      return static_cast<ColourRole>(i);
    }
  }
  return std::nullopt;
}

}  // namespace kestrow::platform
