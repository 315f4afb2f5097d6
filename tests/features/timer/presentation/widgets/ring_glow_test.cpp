#include "features/timer/presentation/widgets/ring_glow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kestrow {
namespace {

const QColor blue(0xFF53B5EA);

// Solid in the phase colour behind the middle of the ring, fading through the ring's edge to
// nothing in the corners of its square, and the same shape on a screen of twice the scale.
TEST(RingGlow, FadesOutwardsFromBehindTheRingAtEveryScale) {
  const double ringSize = 300;
  const int margin = ringGlowMargin(ringSize);
  const double distances[] = {0, 100, 140, 150, 160, 180, 200};
  std::map<double, int> alphaAtOneX;
  for (const double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QImage glow = ringGlowImage(ringSize, blue, ratio);
    const int side = static_cast<int>(std::ceil((ringSize + 2 * margin) * ratio));
    ASSERT_EQ(glow.size(), QSize(side, side));
    EXPECT_EQ(glow.devicePixelRatio(), ratio);

    // The glow `d` device-independent pixels right of its centre.
    const auto at = [&](double d) {
      const int x = std::min(side - 1, static_cast<int>(std::floor((ringSize / 2 + margin + d) * ratio)));
      return glow.pixelColor(x, static_cast<int>((ringSize / 2 + margin) * ratio));
    };
    EXPECT_EQ(at(0).alpha(), 255);
    EXPECT_EQ(at(0).rgb(), blue.rgb());
    int previous = 256;
    for (const double d : distances) {
      const QColor here = at(d);
      EXPECT_LT(here.alpha(), previous) << "at " << d << " px";
      previous = here.alpha();
      if (here.alpha() > 16) {
        EXPECT_NEAR(here.hue(), blue.hue(), 2) << "at " << d << " px";
      }
      if (ratio == 1.0) {
        alphaAtOneX[d] = here.alpha();
      } else {
        EXPECT_NEAR(here.alpha(), alphaAtOneX[d], 8) << "at " << d << " px";
      }
    }
    EXPECT_GT(at(150).alpha(), 64) << "the glow shows beyond the ring's edge";
    EXPECT_LT(at(ringSize / 2 + margin).alpha(), 16) << "the glow has faded at the square's edge";
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{side - 1, 0}, std::pair{0, side - 1}, std::pair{side - 1, side - 1}}) {
      EXPECT_EQ(glow.pixelColor(x, y).alpha(), 0) << "corner " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kestrow
