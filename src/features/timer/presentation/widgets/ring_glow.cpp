#include "features/timer/presentation/widgets/ring_glow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrow {
namespace {

// The blur of a shadow of radius 35 px: a Gaussian of sigma 35 × 0.57735 + 0.5.
constexpr double glowSpread = 10;
constexpr double glowSigma = 35 * 0.57735 + 0.5;

// One pass of a box blur over the alpha of `image` along rows (or columns).
void boxBlur(std::vector<float>& alpha, int width, int height, int radius, bool rows) {
  std::vector<float> line(static_cast<std::size_t>(rows ? width : height));
  const int lines = rows ? height : width;
  const int length = rows ? width : height;
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> float& {
      return rows ? alpha[static_cast<std::size_t>(l * width + i)]
                  : alpha[static_cast<std::size_t>(i * width + l)];
    };
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? at(i) : 0.0f;
    for (int i = 0; i < length; ++i) {
      line[static_cast<std::size_t>(i)] = static_cast<float>(sum / (2 * radius + 1));
      const int leaving = i - radius;
      const int entering = i + radius + 1;
      if (leaving >= 0) sum -= at(leaving);
      if (entering < length) sum += at(entering);
    }
    for (int i = 0; i < length; ++i) at(i) = line[static_cast<std::size_t>(i)];
  }
}

}  // namespace

int ringGlowMargin(double ringSize) {
  // The glow's radius plus two sigmas of blur, less the ring's radius.
  return std::max(0, static_cast<int>(std::ceil(glowSpread + 2 * glowSigma - 0.05 * ringSize)));
}

QImage ringGlowImage(double ringSize, const QColor& colour, double devicePixelRatio) {
  const int side = static_cast<int>(std::ceil((ringSize + 2 * ringGlowMargin(ringSize)) * devicePixelRatio));
  if (side <= 0) return {};

  // The disc's coverage, blurred by three box passes each way (close to a Gaussian).
  std::vector<float> alpha(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0.0f);
  const double centre = side / 2.0;
  const double radius = (0.45 * ringSize + glowSpread) * devicePixelRatio;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
      alpha[static_cast<std::size_t>(y * side + x)] =
          static_cast<float>(std::clamp(radius - d + 0.5, 0.0, 1.0));
    }
  }
  // Three box passes of width w blur like a Gaussian of sigma sqrt((w² - 1) / 4).
  const double sigma = glowSigma * devicePixelRatio;
  const int boxRadius = std::max(1, static_cast<int>(std::round((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    boxBlur(alpha, side, side, boxRadius, true);
    boxBlur(alpha, side, side, boxRadius, false);
  }
  QImage glow(side, side, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(glow.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const double a = alpha[static_cast<std::size_t>(y * side + x)];
      row[x] = qPremultiply(
          qRgba(colour.red(), colour.green(), colour.blue(), static_cast<int>(std::round(a * 255))));
    }
  }
  glow.setDevicePixelRatio(devicePixelRatio);
  return glow;
}

}  // namespace kestrow
