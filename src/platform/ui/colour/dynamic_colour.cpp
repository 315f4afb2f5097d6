#include "platform/ui/colour/dynamic_colour.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/colour/contrast.h"

namespace kestrow::platform {

double DynamicColour::requestedTone(const DynamicScheme& scheme) const {
  return (scheme.isDark() ? darkTone : lightTone).at(scheme.contrastLevel());
}

bool DynamicColour::tonePrefersLightForeground(double tone) { return std::round(tone) < 60.0; }

double DynamicColour::foregroundTone(double backgroundTone, double ratio) {
  const double lighterTone = Contrast::lighterUnsafe(backgroundTone, ratio);
  const double darkerTone = Contrast::darkerUnsafe(backgroundTone, ratio);
  const double lighterRatio = Contrast::ratioOfTones(lighterTone, backgroundTone);
  const double darkerRatio = Contrast::ratioOfTones(darkerTone, backgroundTone);
  if (tonePrefersLightForeground(backgroundTone)) {
    // When neither side reaches the ratio and they fall short by about as much, light still wins.
    const bool negligibleDifference =
        std::fabs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
    return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference ? lighterTone
                                                                                        : darkerTone;
  }
  return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

double DynamicColour::tone(const DynamicScheme& scheme) const {
  const bool decreasingContrast = scheme.contrastLevel() < 0.0;

  if (toneDeltaPair) {
    const ToneDeltaPair& pair = *toneDeltaPair;
    const double delta = pair.delta;
    const double backgroundTone = of(background(scheme)).tone(scheme);

    const bool aIsNearer = pair.polarity == TonePolarity::nearer ||
                           (pair.polarity == TonePolarity::lighter && !scheme.isDark()) ||
                           (pair.polarity == TonePolarity::darker && scheme.isDark());
    const DynamicColour& nearer = of(aIsNearer ? pair.roleA : pair.roleB);
    const DynamicColour& farther = of(aIsNearer ? pair.roleB : pair.roleA);
    const bool amNearer = role == nearer.role;
    // Away from the background: lighter in dark schemes, darker in light ones.
    const double expansionDir = scheme.isDark() ? 1.0 : -1.0;

    // First each on its own: a tone that already has enough contrast stays.
    const double nContrast = nearer.contrastCurve->at(scheme.contrastLevel());
    const double fContrast = farther.contrastCurve->at(scheme.contrastLevel());
    const double nInitialTone = nearer.requestedTone(scheme);
    double nTone = Contrast::ratioOfTones(backgroundTone, nInitialTone) >= nContrast
                       ? nInitialTone
                       : foregroundTone(backgroundTone, nContrast);
    const double fInitialTone = farther.requestedTone(scheme);
    double fTone = Contrast::ratioOfTones(backgroundTone, fInitialTone) >= fContrast
                       ? fInitialTone
                       : foregroundTone(backgroundTone, fContrast);
    if (decreasingContrast) {
      // Reduced contrast asks for the least that still satisfies each ratio.
      nTone = foregroundTone(backgroundTone, nContrast);
      fTone = foregroundTone(backgroundTone, fContrast);
    }

    // Then the delta: push the farther one out, and if it hits the end of the range, pull the
    // nearer one back.
    if ((fTone - nTone) * expansionDir < delta) {
      fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
      if ((fTone - nTone) * expansionDir < delta) {
        nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
      }
    }

    // Keep out of the 50-59 band.
    const auto moveBothOut = [&] {
      if (expansionDir > 0.0) {
        nTone = 60.0;
        fTone = std::max(fTone, nTone + delta * expansionDir);
      } else {
        nTone = 49.0;
        fTone = std::min(fTone, nTone + delta * expansionDir);
      }
    };
    if (50.0 <= nTone && nTone < 60.0) {
      moveBothOut();
    } else if (50.0 <= fTone && fTone < 60.0) {
      if (pair.stayTogether) {
        moveBothOut();
      } else {
        fTone = expansionDir > 0.0 ? 60.0 : 49.0;
      }
    }
    return amNearer ? nTone : fTone;
  }

  double answer = requestedTone(scheme);
  if (background == nullptr) {
    return answer;
  }

  const double backgroundTone = of(background(scheme)).tone(scheme);
  const double desiredRatio = contrastCurve->at(scheme.contrastLevel());
  if (Contrast::ratioOfTones(backgroundTone, answer) < desiredRatio) {
    answer = foregroundTone(backgroundTone, desiredRatio);
  }
  if (decreasingContrast) {
    answer = foregroundTone(backgroundTone, desiredRatio);
  }
  if (isBackground && 50.0 <= answer && answer < 60.0) {
    answer = Contrast::ratioOfTones(49.0, backgroundTone) >= desiredRatio ? 49.0 : 60.0;
  }

  if (secondBackground == nullptr) {
    return answer;
  }

  // On two backgrounds: the tone must contrast with the lighter and the darker of them.
  const double toneA = backgroundTone;
  const double toneB = of(secondBackground(scheme)).tone(scheme);
  const double upper = std::max(toneA, toneB);
  const double lower = std::min(toneA, toneB);
  if (Contrast::ratioOfTones(upper, answer) >= desiredRatio &&
      Contrast::ratioOfTones(lower, answer) >= desiredRatio) {
    return answer;
  }
  // The darkest light tone and the lightest dark tone that reach the ratio, -1 where none does.
  const double lightOption = Contrast::lighter(upper, desiredRatio);
  const double darkOption = Contrast::darker(lower, desiredRatio);
  const int available = (lightOption != -1.0 ? 1 : 0) + (darkOption != -1.0 ? 1 : 0);
  if (tonePrefersLightForeground(toneA) || tonePrefersLightForeground(toneB)) {
    return lightOption < 0.0 ? 100.0 : lightOption;
  }
  if (available == 1) {
    return lightOption != -1.0 ? lightOption : darkOption;
  }
  return darkOption < 0.0 ? 0.0 : darkOption;
}

}  // namespace kestrow::platform
