#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrow::platform {

// Every colour role of a Material 3 scheme. The names (colourRoleName) are the roles' usual
// camel-case names, as themes and style sheets refer to them.
enum class ColourRole : std::size_t {
  primary,
  onPrimary,
  primaryContainer,
  onPrimaryContainer,
  primaryFixed,
  primaryFixedDim,
  onPrimaryFixed,
  onPrimaryFixedVariant,
  secondary,
  onSecondary,
  secondaryContainer,
  onSecondaryContainer,
  secondaryFixed,
  secondaryFixedDim,
  onSecondaryFixed,
  onSecondaryFixedVariant,
  tertiary,
  onTertiary,
  tertiaryContainer,
  onTertiaryContainer,
  tertiaryFixed,
  tertiaryFixedDim,
  onTertiaryFixed,
  onTertiaryFixedVariant,
  error,
  onError,
  errorContainer,
  onErrorContainer,
  surface,
  onSurface,
  surfaceDim,
  surfaceBright,
  surfaceContainerLowest,
  surfaceContainerLow,
  surfaceContainer,
  surfaceContainerHigh,
  surfaceContainerHighest,
  onSurfaceVariant,
  outline,
  outlineVariant,
  shadow,
  scrim,
  inverseSurface,
  inverseOnSurface,
  inversePrimary,
  surfaceTint,
  surfaceVariant,
  background,
  onBackground,
};

inline constexpr std::size_t kColourRoleCount = static_cast<std::size_t>(ColourRole::onBackground) + 1;

std::string_view colourRoleName(ColourRole role);
std::optional<ColourRole> colourRoleNamed(std::string_view name);

}  // namespace kestrow::platform
