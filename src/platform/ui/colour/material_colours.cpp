// The rule of every Material colour role: the palette it draws from, the tone it asks for, and what
// it must contrast with. Defines DynamicColour::of.

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/ui/colour/dynamic_colour.h"

namespace kestrow::platform {

namespace {

using R = ColourRole;
using P = PaletteRole;
using CC = ContrastCurve;

constexpr CC tone(double value) { return CC::constant(value); }

// Foregrounds are checked against the surface furthest from them in tone among those they may sit
// on: the brightest surface in dark schemes, the dimmest in light ones.
ColourRole highestSurface(const DynamicScheme& scheme) {
  return scheme.isDark() ? R::surfaceBright : R::surfaceDim;
}

// Contrast ratios by contrast level.
constexpr CC kTextOnSurface{4.5, 7.0, 11.0, 21.0};
// Between the four levels the ratio is interpolated: at contrast 0.25 this one asks for 3.75,
// halfway from... 4.5 to 7.0, which is 5.75.
constexpr CC kTextOnContainer{3.0, 4.5, 7.0, 11.0};
constexpr CC kAccent{3.0, 4.5, 7.0, 7.0};
// A ratio of 1.0 is met by any two tones, so at standard contrast this curve leaves the requested
// tone alone. It starts to bind above 0, e.g. 2.0 at level 0.25.
constexpr CC kContainer{1.0, 1.0, 3.0, 4.5};
constexpr CC kOnBackground{3.0, 3.0, 4.5, 7.0};
constexpr CC kOutline{1.5, 3.0, 4.5, 7.0};

// An accent and its container: the container stays nearer the background, 10 tones from the accent.
constexpr ToneDeltaPair containerPair(R container, R accent) {
  // The container is roleA, so `nearer` makes the accent the one pushed outwards when the two are
  // under 10 apart. With stayTogether false, an accent that lands in the 50-59 band moves out of
  // it alone.
  return {container, accent, 10.0, TonePolarity::nearer, false};
}

// A fixed colour and its dim twin, the dim one always the darker.
constexpr ToneDeltaPair fixedPair(R fixed, R fixedDim) {
  // `lighter` makes the fixed colour the farther one in dark schemes and the nearer one in light
  // schemes, so it stays above its twin in both. The requested 90 and 80 are exactly 10 apart,
  // which already satisfies the delta.
  return {fixed, fixedDim, 10.0, TonePolarity::lighter, true};
}

// The accent, its container, and the text on each (primary, secondary, tertiary and error alike).
struct AccentRoles {
  // Filled by position in listRules, so the order of the members matters. Each selector must
  // return the role of the same name, because the text's contrast is measured against what the
  // selector returns.
  R accent, onAccent, container, onContainer;
  RoleSelector accentSelector, containerSelector;
};

// The accent and the container carry the same pair, so resolving either one works out both tones
// and returns its own; the two results therefore agree. Text is checked against the resolved tone
// of its accent or container, not the requested one. In a standard dark scheme, text at 20 on an
// accent at 80 has a ratio of about 7.7, above the 7.0 asked for, and stays.
std::array<DynamicColour, 4> accentFamily(P palette, const AccentRoles& r) {
  return {{
      {.role = r.accent,
       .palette = palette,
       .darkTone = tone(80.0),
       .lightTone = tone(40.0),
       .isBackground = true,
       .background = highestSurface,
       .contrastCurve = kAccent,
       .toneDeltaPair = containerPair(r.container, r.accent)},
      {.role = r.onAccent,
       .palette = palette,
       .darkTone = tone(20.0),
       .lightTone = tone(100.0),
       .background = r.accentSelector,
       .contrastCurve = kTextOnSurface},
      {.role = r.container,
       .palette = palette,
       .darkTone = tone(30.0),
       .lightTone = tone(90.0),
       .isBackground = true,
       .background = highestSurface,
       .contrastCurve = kContainer,
       .toneDeltaPair = containerPair(r.container, r.accent)},
      {.role = r.onContainer,
       .palette = palette,
       .darkTone = tone(90.0),
       .lightTone = tone(30.0),
       .background = r.containerSelector,
       .contrastCurve = kTextOnContainer},
  }};
}

// Colours that are the same in light and dark schemes, and the text on them, which must read on
// both the fixed colour and its dim twin.
struct FixedRoles {
  R fixed, fixedDim, onFixed, onFixedVariant;
  RoleSelector fixedSelector, fixedDimSelector;
};

// Only the requested tones are equal in both schemes; the contrast rule still runs against a
// surface that depends on the scheme. The text names the dim twin as first background and the
// fixed colour as second, and tone() keeps the requested tone only if it reaches the ratio on
// both. At standard contrast, 10 against 80 gives about 10, and against 90 about 13, so 10 stays.
std::array<DynamicColour, 4> fixedFamily(P palette, const FixedRoles& r) {
  return {{
      {.role = r.fixed,
       .palette = palette,
       .darkTone = tone(90.0),
       .lightTone = tone(90.0),
       .isBackground = true,
       .background = highestSurface,
       .contrastCurve = kContainer,
       .toneDeltaPair = fixedPair(r.fixed, r.fixedDim)},
      {.role = r.fixedDim,
       .palette = palette,
       .darkTone = tone(80.0),
       .lightTone = tone(80.0),
       .isBackground = true,
       .background = highestSurface,
       .contrastCurve = kContainer,
       .toneDeltaPair = fixedPair(r.fixed, r.fixedDim)},
      {.role = r.onFixed,
       .palette = palette,
       .darkTone = tone(10.0),
       .lightTone = tone(10.0),
       .background = r.fixedDimSelector,
       .secondBackground = r.fixedSelector,
       .contrastCurve = kTextOnSurface},
      {.role = r.onFixedVariant,
       .palette = palette,
       .darkTone = tone(30.0),
       .lightTone = tone(30.0),
       .background = r.fixedDimSelector,
       .secondBackground = r.fixedSelector,
       .contrastCurve = kTextOnContainer},
  }};
}

// Without a background selector, tone() returns the requested tone directly. These roles are
// therefore where a chain of background lookups ends.
DynamicColour backgroundRole(R role, P palette, CC darkTone, CC lightTone) {
  return {
      .role = role, .palette = palette, .darkTone = darkTone, .lightTone = lightTone, .isBackground = true};
}

// The background and the curve must be set together, because tone() dereferences the curve
// whenever there is a background.
DynamicColour foregroundRole(R role, P palette, CC darkTone, CC lightTone, RoleSelector background,
                             CC contrastCurve) {
  return {.role = role,
          .palette = palette,
          .darkTone = darkTone,
          .lightTone = lightTone,
          .background = background,
          .contrastCurve = contrastCurve};
}

DynamicColour plainRole(R role, P palette, double anyTone) {
  return {.role = role, .palette = palette, .darkTone = tone(anyTone), .lightTone = tone(anyTone)};
}

// The order of the rules is free, since rulesByRole() files them by role. Selectors are only
// stored here, not called: calling DynamicColour::of while its table is being built would re-enter
// the initialisation of its static.
std::vector<DynamicColour> listRules() {
  std::vector<DynamicColour> rules;
  const auto add = [&rules](const std::array<DynamicColour, 4>& family) {
    rules.insert(rules.end(), family.begin(), family.end());
  };

  add(accentFamily(P::primary, {R::primary, R::onPrimary, R::primaryContainer, R::onPrimaryContainer,
                                alwaysRole<R::primary>, alwaysRole<R::primaryContainer>}));
  add(fixedFamily(P::primary,
                  {R::primaryFixed, R::primaryFixedDim, R::onPrimaryFixed, R::onPrimaryFixedVariant,
                   alwaysRole<R::primaryFixed>, alwaysRole<R::primaryFixedDim>}));
  add(accentFamily(P::secondary,
                   {R::secondary, R::onSecondary, R::secondaryContainer, R::onSecondaryContainer,
                    alwaysRole<R::secondary>, alwaysRole<R::secondaryContainer>}));
  add(fixedFamily(P::secondary,
                  {R::secondaryFixed, R::secondaryFixedDim, R::onSecondaryFixed, R::onSecondaryFixedVariant,
                   alwaysRole<R::secondaryFixed>, alwaysRole<R::secondaryFixedDim>}));
  add(accentFamily(P::tertiary, {R::tertiary, R::onTertiary, R::tertiaryContainer, R::onTertiaryContainer,
                                 alwaysRole<R::tertiary>, alwaysRole<R::tertiaryContainer>}));
  add(fixedFamily(P::tertiary,
                  {R::tertiaryFixed, R::tertiaryFixedDim, R::onTertiaryFixed, R::onTertiaryFixedVariant,
                   alwaysRole<R::tertiaryFixed>, alwaysRole<R::tertiaryFixedDim>}));
  // The error palette gets an accent family but no fixed one.
  add(accentFamily(P::error, {R::error, R::onError, R::errorContainer, R::onErrorContainer,
                              alwaysRole<R::error>, alwaysRole<R::errorContainer>}));

  // Surfaces. In dark schemes the containers step up from the surface at 6; with more contrast they
  // spread further apart.
  rules.push_back(backgroundRole(R::surface, P::neutral, tone(6.0), tone(98.0)));
  // In light schemes this is the surface that foregrounds are checked against, so changing its
  // curve also shifts the tones of text, accents and outlines. surfaceBright plays that part in
  // dark schemes.
  rules.push_back(backgroundRole(R::surfaceDim, P::neutral, tone(6.0), CC{87.0, 87.0, 80.0, 75.0}));
  rules.push_back(backgroundRole(R::surfaceBright, P::neutral, CC{24.0, 24.0, 29.0, 34.0}, tone(98.0)));
  // In dark schemes this one moves down as contrast rises, away from the other containers, and
  // reaches 0 at level 1.
  rules.push_back(backgroundRole(R::surfaceContainerLowest, P::neutral, CC{4.0, 4.0, 2.0, 0.0}, tone(100.0)));
  rules.push_back(backgroundRole(R::surfaceContainerLow, P::neutral, CC{10.0, 10.0, 11.0, 12.0},
                                 CC{96.0, 96.0, 96.0, 95.0}));
  rules.push_back(backgroundRole(R::surfaceContainer, P::neutral, CC{12.0, 12.0, 16.0, 20.0},
                                 CC{94.0, 94.0, 92.0, 90.0}));
  rules.push_back(backgroundRole(R::surfaceContainerHigh, P::neutral, CC{17.0, 17.0, 21.0, 25.0},
                                 CC{92.0, 92.0, 88.0, 85.0}));
  rules.push_back(backgroundRole(R::surfaceContainerHighest, P::neutral, CC{22.0, 22.0, 26.0, 30.0},
                                 CC{90.0, 90.0, 84.0, 80.0}));
  rules.push_back(backgroundRole(R::surfaceVariant, P::neutralVariant, tone(30.0), tone(90.0)));
  rules.push_back(backgroundRole(R::background, P::neutral, tone(6.0), tone(98.0)));
  rules.push_back(backgroundRole(R::inverseSurface, P::neutral, tone(90.0), tone(20.0)));
  // Asks for the same tones as the primary accent but has no contrast rule, so it stays at 80 or
  // 40 at every contrast level.
  rules.push_back(backgroundRole(R::surfaceTint, P::primary, tone(80.0), tone(40.0)));

  // The curve ends at 21, which only black against white reaches. In a dark scheme at level 1 the
  // background is at 34, so the search fails and the tone falls back to 100, a ratio of about 8.
  rules.push_back(
      foregroundRole(R::onSurface, P::neutral, tone(90.0), tone(10.0), highestSurface, kTextOnSurface));
  rules.push_back(foregroundRole(R::onSurfaceVariant, P::neutralVariant, tone(80.0), tone(30.0),
                                 highestSurface, kTextOnContainer));
  // Not marked as a background, so the light tone of 50 may stay inside the 50-59 band. Against
  // surfaceDim at 87 it has a ratio of about 3.2, just over the 3.0 required.
  rules.push_back(
      foregroundRole(R::outline, P::neutralVariant, tone(60.0), tone(50.0), highestSurface, kOutline));
  rules.push_back(foregroundRole(R::outlineVariant, P::neutralVariant, tone(30.0), tone(80.0), highestSurface,
                                 kContainer));
  // The inverse roles are checked against inverseSurface, which is light in dark schemes and dark
  // in light ones, so their requested tones are reversed too.
  rules.push_back(foregroundRole(R::inverseOnSurface, P::neutral, tone(20.0), tone(95.0),
                                 alwaysRole<R::inverseSurface>, kTextOnSurface));
  rules.push_back(foregroundRole(R::inversePrimary, P::primary, tone(40.0), tone(80.0),
                                 alwaysRole<R::inverseSurface>, kAccent));
  rules.push_back(foregroundRole(R::onBackground, P::neutral, tone(90.0), tone(10.0),
                                 alwaysRole<R::background>, kOnBackground));

  // Tone 0 is black whatever the palette, and with no background no contrast rule can move it.
  rules.push_back(plainRole(R::shadow, P::neutral, 0.0));
  rules.push_back(plainRole(R::scrim, P::neutral, 0.0));
  return rules;
}

// Files the rules under their role's value so that a lookup is a plain index, and throws unless
// each role has exactly one rule.
std::array<DynamicColour, kColourRoleCount> rulesByRole() {
  std::array<DynamicColour, kColourRoleCount> byRole{};
  std::array<bool, kColourRoleCount> seen{};
  for (const DynamicColour& rule : listRules()) {
    const auto index = static_cast<std::size_t>(rule.role);
    if (seen.at(index)) {
      throw std::logic_error("two rules for one colour role");
    }
    seen.at(index) = true;
    byRole.at(index) = rule;
  }
  // A role left out would otherwise keep its value-initialised entry and resolve to a wrong colour
  // without any error.
  for (bool listed : seen) {
    if (!listed) {
      throw std::logic_error("a colour role without a rule");
    }
  }
  return byRole;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned
// references stay valid. If building it throws, the static remains uninitialised and the next call
// tries again. A role value beyond the table makes at() throw.
const DynamicColour& DynamicColour::of(ColourRole role) {
  static const std::array<DynamicColour, kColourRoleCount> rules = rulesByRole();
  return rules.at(static_cast<std::size_t>(role));
}

}  // namespace kestrow::platform
