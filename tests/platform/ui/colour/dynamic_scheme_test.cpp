/*
 * Compares the colour maths with reference values from a JSON file, going from a seed colour to
 * its hue, chroma and tone, then to the palettes, then to the colour of each role. The first test
 * needs no file: it only takes colours apart and puts them together again. The others walk the
 * same list of seeds, which is parsed once and shared, and build their scheme from the seed's hex
 * text. When several of them fail together, the earliest step is the one to look at first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/colour/colour_role.h"
#include "platform/ui/colour/colour_scheme.h"
#include "platform/ui/colour/dynamic_scheme.h"
#include "platform/ui/colour/hct.h"
#include "platform/ui/colour/tonal_palette.h"

namespace kestrow::platform {
namespace {

using nlohmann::json;

// Doubles in the vectors are printed in full; ours may differ in the last bits from a different
// order of operations.
constexpr double kTolerance = 1e-9;

// The static is filled on the first call, and later calls return the same parsed document, so
// references into it stay valid from test to test. If the lambda throws, the static stays
// uninitialised and the next call tries to load the file again.
const json& vectors() {
  static const json loaded = [] {
    std::ifstream file(KESTROW_COLOUR_VECTORS);
    if (!file) {
      throw std::runtime_error("cannot open " KESTROW_COLOUR_VECTORS);
    }
    return json::parse(file);
  }();
  return loaded;
}

// Base 16 lets stoul take the text with or without a leading 0x, so "0xFF6750A4" and "FF6750A4"
// give the same value. Text that does not start with a hex number throws.
std::uint32_t parseArgb(const json& text) {
  return static_cast<std::uint32_t>(std::stoul(text.get<std::string>(), nullptr, 16));
}

std::string hex(std::uint32_t argb) {
  // Room for "0x", eight digits and the terminating zero: 2 + 8 + 1 = 11.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(argb));
  return text;
}

// The result is a reference, so the caller keeps the scheme alive while using it. An unknown name
// throws, so a palette added to the vectors cannot go by unchecked.
const TonalPalette& paletteNamed(const DynamicScheme& scheme, const std::string& name) {
  const std::vector<std::pair<std::string, PaletteRole>> roles{
      {"primary", PaletteRole::primary},
      {"secondary", PaletteRole::secondary},
      {"tertiary", PaletteRole::tertiary},
      {"neutral", PaletteRole::neutral},
      {"neutralVariant", PaletteRole::neutralVariant},
      {"error", PaletteRole::error}};
  for (const auto& [roleName, role] : roles) {
    if (roleName == name) return scheme.palette(role);
  }
  throw std::runtime_error("unknown palette " + name);
}

// EveryRoleMatchesTheReference holds this scheme's tones and the colours of darkTonalSpotScheme
// against the same seed entry, so the arguments here must describe the scheme that function
// builds.
DynamicScheme schemeFor(const json& seed) {
  return DynamicScheme::tonalSpot(Hct::fromArgb(parseArgb(seed["seed"])), true, 0.0);
}

TEST(HctTest, ColoursSurviveTheRoundTripThroughHueChromaAndTone) {
  const std::uint32_t colours[] = {
      0xFF000000, 0xFFFFFFFF, 0xFF777777, 0xFF010101, 0xFFFEFEFE,  // black, white, greys
      0xFFFF0000, 0xFF00FF00, 0xFF0000FF,                          // the primaries
      0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00,                          // the secondaries
      0xFF6750A4, 0xFF2CB0FF, 0xFFB3261E, 0xFF0A3D0A, 0xFFF5DEB3,
  };
  for (std::uint32_t argb : colours) {
    const Hct hct = Hct::fromArgb(argb);
    // The match is exact, with no allowance for a channel that is off by one. Comparing hex text
    // rather than numbers makes a failure print readable colours.
    EXPECT_EQ(hex(Hct::from(hct.hue(), hct.chroma(), hct.tone()).argb()), hex(argb))
        << "hue " << hct.hue() << " chroma " << hct.chroma() << " tone " << hct.tone();
  }
}

TEST(DarkTonalSpotSchemeTest, SeedsHaveTheReferenceHueChromaAndTone) {
  for (const json& seed : vectors()["seeds"]) {
    const Hct hct = Hct::fromArgb(parseArgb(seed["seed"]));
    const json& expected = seed["seedHct"];
    EXPECT_NEAR(hct.hue(), expected["hue"].get<double>(), kTolerance) << seed["seed"];
    EXPECT_NEAR(hct.chroma(), expected["chroma"].get<double>(), kTolerance) << seed["seed"];
    EXPECT_NEAR(hct.tone(), expected["tone"].get<double>(), kTolerance) << seed["seed"];
  }
}

TEST(DarkTonalSpotSchemeTest, PalettesMatchTheReference) {
  for (const json& seed : vectors()["seeds"]) {
    const DynamicScheme scheme = schemeFor(seed);
    for (const auto& [name, expected] : seed["palettes"].items()) {
      SCOPED_TRACE(seed["seed"].get<std::string>() + " " + name);
      const TonalPalette& palette = paletteNamed(scheme, name);
      EXPECT_NEAR(palette.hue(), expected["hue"].get<double>(), kTolerance);
      EXPECT_NEAR(palette.chroma(), expected["chroma"].get<double>(), kTolerance);

      const json& key = expected["keyColor"];
      EXPECT_EQ(hex(palette.keyColour().argb()), hex(parseArgb(key["argb"]))) << "key colour";
      EXPECT_NEAR(palette.keyColour().hue(), key["hue"].get<double>(), kTolerance);
      EXPECT_NEAR(palette.keyColour().chroma(), key["chroma"].get<double>(), kTolerance);
      EXPECT_NEAR(palette.keyColour().tone(), key["tone"].get<double>(), kTolerance);

      // JSON object keys are strings, so a tone such as "40" goes through stod to become 40.0.
      for (const auto& [tone, argb] : expected["tones"].items()) {
        EXPECT_EQ(hex(palette.tone(std::stod(tone))), hex(parseArgb(argb))) << "tone " << tone;
      }
    }
  }
}

TEST(DarkTonalSpotSchemeTest, EveryRoleMatchesTheReference) {
  for (const json& seed : vectors()["seeds"]) {
    const std::uint32_t seedArgb = parseArgb(seed["seed"]);
    const ColourScheme colours = darkTonalSpotScheme(seedArgb);
    const DynamicScheme scheme = schemeFor(seed);
    // Keys of a JSON object are unique and each one must resolve below, so with equal counts no
    // role is left out, provided no two names stand for the same role.
    ASSERT_EQ(seed["roles"].size(), kColourRoleCount) << "the reference lists a different set of roles";
    for (const auto& [name, argb] : seed["roles"].items()) {
      const std::optional<ColourRole> role = colourRoleNamed(name);
      // This has to be an ASSERT: the lines below dereference the optional, which is undefined
      // when it is empty.
      ASSERT_TRUE(role.has_value()) << "no role named " << name;
      // Tones are compared exactly, without kTolerance. On a const json, operator[] requires the
      // key to exist, so roleTones must hold each name that roles holds.
      EXPECT_EQ(scheme.tone(*role), seed["roleTones"][name].get<double>())
          << "seed " << hex(seedArgb) << " role " << name;
      EXPECT_EQ(hex(colours.argb(*role)), hex(parseArgb(argb)))
          << "seed " << hex(seedArgb) << " role " << name;
    }
  }
}

}  // namespace
}  // namespace kestrow::platform
