#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/colour/colour_role.h"
#include "platform/ui/colour/contrast_curve.h"
#include "platform/ui/colour/dynamic_scheme.h"

namespace kestrow::platform {

// How roleA of a pair stands to roleB: nearer to or farther from the background's tone, or simply
// lighter or darker.
enum class TonePolarity { darker, lighter, nearer, farther };

// Two roles on the same background whose tones must stay at least `delta` apart, e.g. a container
// and the accent drawn on it. roleA is the one the polarity describes. With stayTogether, both move
// when the farther one would land in the 50-59 band, so the two stay on the same side of it.
struct ToneDeltaPair {
  ColourRole roleA;
  ColourRole roleB;
  double delta;
  TonePolarity polarity;
  bool stayTogether;
};

// Picks a role that depends on the scheme, e.g. the surface a foreground is checked against.
using RoleSelector = ColourRole (*)(const DynamicScheme&);

template <ColourRole Role>
ColourRole alwaysRole(const DynamicScheme&) {
  return Role;
}

// The rule by which one colour role takes its tone from a palette: the tone it asks for, and the
// contrast it must keep against its background(s) or against its partner.
struct DynamicColour {
  ColourRole role;
  PaletteRole palette;
  // The tone asked for before any contrast rule, by contrast level, in dark and in light schemes.
  ContrastCurve darkTone;
  ContrastCurve lightTone;
  // Something foregrounds sit on; kept out of the 50-59 band, where neither black nor white text
  // reads well on it.
  bool isBackground = false;
  RoleSelector background = nullptr;
  // A foreground on two backgrounds at once (fixed accents over both fixed containers).
  RoleSelector secondBackground = nullptr;
  // The contrast ratio against the background, by contrast level.
  std::optional<ContrastCurve> contrastCurve{};
  std::optional<ToneDeltaPair> toneDeltaPair{};

  // The rule for a role, from the table of Material roles.
  static const DynamicColour& of(ColourRole role);

  // The tone asked for in the scheme, before any contrast rule.
  double requestedTone(const DynamicScheme& scheme) const;
  // The tone once contrast against the background and the pair's delta are enforced.
  double tone(const DynamicScheme& scheme) const;

  // The tone with `ratio` contrast against `backgroundTone` on the side the background favours
  // (light text on backgrounds darker than 60), or the side that gets nearer the ratio.
  static double foregroundTone(double backgroundTone, double ratio);
  static bool tonePrefersLightForeground(double tone);
};

}  // namespace kestrow::platform
