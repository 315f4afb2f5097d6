#pragma once

#include <array>
#include <cstdint>

// Conversions between 8-bit sRGB (as 0xAARRGGBB), linear RGB, CIE XYZ and CIE L*, shared by the
// colour appearance model, the HCT solver and the contrast rules. Linear RGB and XYZ are on a 0-100
// scale (Y = 100 is the white of the display).
namespace kestrow::platform {

using ColourVector = std::array<double, 3>;
using ColourMatrix = std::array<ColourVector, 3>;

// Rows of the sRGB (D65) to XYZ matrix; the middle row gives luminance Y.
inline constexpr ColourMatrix kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

ColourVector multiply(const ColourMatrix& matrix, const ColourVector& vector);

constexpr std::uint32_t argbFromRgb(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<std::uint32_t>(red & 0xFF) << 16) |
         (static_cast<std::uint32_t>(green & 0xFF) << 8) | static_cast<std::uint32_t>(blue & 0xFF);
}
constexpr int redOf(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
constexpr int greenOf(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
constexpr int blueOf(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

// An 8-bit sRGB channel (0-255) as linear light (0-100).
double linearisedChannel(int channel);
// Linear light (0-100) as the nearest 8-bit sRGB channel, clamped to 0-255.
int delinearisedChannel(double linear);
// The sRGB transfer curve without rounding: linear light (0-100) to a channel value on 0-255.
double exactDelinearisedChannel(double linear);

std::uint32_t argbFromLinearRgb(const ColourVector& linearRgb);
ColourVector xyzFromArgb(std::uint32_t argb);

// CIE L* (0-100) and relative luminance Y (0-100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(std::uint32_t argb);
// The grey with the given L*.
std::uint32_t argbFromLstar(double lstar);

// An angle in degrees brought into [0, 360).
double sanitisedDegrees(double degrees);

}  // namespace kestrow::platform
