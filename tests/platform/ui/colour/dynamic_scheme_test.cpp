#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/ui/colour/hct.h"

namespace kestrow::platform {
namespace {

using nlohmann::json;

// Doubles in the vectors are printed in full; ours may differ in the last bits from a different
// order of operations.
constexpr double kTolerance = 1e-9;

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

std::uint32_t parseArgb(const json& text) {
  return static_cast<std::uint32_t>(std::stoul(text.get<std::string>(), nullptr, 16));
}

std::string hex(std::uint32_t argb) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(argb));
  return text;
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

}  // namespace
}  // namespace kestrow::platform
