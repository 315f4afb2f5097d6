#pragma once

namespace kestrow::platform {

// Contrast ratios between tones (1 to 21, as WCAG defines them from relative luminance), and the
// tones that reach a wanted ratio against a given one.
class Contrast {
 public:
  static double ratioOfTones(double toneA, double toneB);

  // A tone lighter than `tone` with at least `ratio` against it, or -1 when even white falls short.
  // The answer sits a little beyond the exact tone, so that the colour it rounds to still reaches
  // the ratio.
  static double lighter(double tone, double ratio);
  // A tone darker than `tone` with at least `ratio` against it, or -1 when even black falls short.
  static double darker(double tone, double ratio);
  // As lighter() and darker(), but white or black when the ratio cannot be reached.
  static double lighterUnsafe(double tone, double ratio);
  static double darkerUnsafe(double tone, double ratio);
};

}  // namespace kestrow::platform
