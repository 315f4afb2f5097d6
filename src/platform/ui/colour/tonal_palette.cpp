#include "platform/ui/colour/tonal_palette.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/ui/colour/hct_solver.h"

namespace kestrow::platform {

namespace {

// Searches whole tones for the key colour. The most chroma a hue allows rises from black to a
// peak and falls again towards white, so a binary search finds where it first reaches the wanted
// chroma; tones around 50 usually allow the most, so the search leans towards 50.
class KeyColourSearch {
 public:
  KeyColourSearch(double hue, double requestedChroma) : hue_(hue), requestedChroma_(requestedChroma) {}

  Hct find() {
    constexpr int pivotTone = 50;
    // Chroma this little above the request still counts as reaching it.
    constexpr double epsilon = 0.01;

    int lowerTone = 0;
    int upperTone = 100;
    while (lowerTone < upperTone) {
      const int midTone = (lowerTone + upperTone) / 2;
      const bool isAscending = maxChroma(midTone) < maxChroma(midTone + 1);
      const bool sufficientChroma = maxChroma(midTone) >= requestedChroma_ - epsilon;
      if (sufficientChroma) {
        // Both halves may hold a tone that reaches it; keep the one nearer the pivot.
        if (std::abs(lowerTone - pivotTone) < std::abs(upperTone - pivotTone)) {
          upperTone = midTone;
        } else {
          if (lowerTone == midTone) {
            return Hct::from(hue_, requestedChroma_, lowerTone);
          }
          lowerTone = midTone;
        }
      } else if (isAscending) {
        // Not enough here: head towards the peak.
        lowerTone = midTone + 1;
      } else {
        // The mid tone may still be the best there is.
        upperTone = midTone;
      }
    }
    return Hct::from(hue_, requestedChroma_, lowerTone);
  }

 private:
  // A chroma no sRGB colour reaches, so that asking for it yields the most the tone allows.
  static constexpr double kUnreachableChroma = 200.0;

  double maxChroma(int tone) {
    std::optional<double>& cached = cache_[static_cast<std::size_t>(tone)];
    if (!cached) {
      cached = Hct::from(hue_, kUnreachableChroma, tone).chroma();
    }
    return *cached;
  }

  double hue_;
  double requestedChroma_;
  std::array<std::optional<double>, 102> cache_{};
};

}  // namespace

TonalPalette TonalPalette::fromHueAndChroma(double hue, double chroma) {
  return TonalPalette(hue, chroma, KeyColourSearch(hue, chroma).find());
}

std::uint32_t TonalPalette::tone(double tone) const { return HctSolver::solveToArgb(hue_, chroma_, tone); }

}  // namespace kestrow::platform
