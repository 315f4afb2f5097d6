#include "platform/ui/colour/hct_solver.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "platform/ui/colour/colour_math.h"
#include "platform/ui/colour/viewing_conditions.h"

namespace kestrow::platform {

namespace {

using std::numbers::pi;

// The matrix from sharpened cone responses (CAM16's M16) applied to XYZ.
constexpr ColourMatrix kCam16Cone{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

ColourMatrix product(const ColourMatrix& left, const ColourMatrix& right) {
  ColourMatrix result{};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      result[row][column] =
          left[row][0] * right[0][column] + left[row][1] * right[1][column] + left[row][2] * right[2][column];
    }
  }
  return result;
}

ColourMatrix inverse(const ColourMatrix& m) {
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  return {{
      {c00 / determinant, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / determinant,
       (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / determinant},
      {c01 / determinant, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / determinant,
       (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / determinant},
      {c02 / determinant, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / determinant,
       (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / determinant},
  }};
}

// Everything the solver derives once from the standard viewing conditions.
struct SolverTables {
  // Linear RGB (0-100) straight to the discounted cone responses scaled by F_L / 100, i.e. the
  // values that go into the non-linear adaptation, and back.
  ColourMatrix scaledDiscountFromLinearRgb{};
  ColourMatrix linearRgbFromScaledDiscount{};
  // Linear values at which an 8-bit channel rounds to the next code: plane i lies halfway between
  // codes i and i + 1.
  std::array<double, 255> criticalPlanes{};
};

const SolverTables& tables() {
  static const SolverTables built = [] {
    const ViewingConditions& vc = ViewingConditions::standard();
    SolverTables t;
    const ColourMatrix cone = product(kCam16Cone, kSrgbToXyz);
    for (std::size_t row = 0; row < 3; ++row) {
      for (std::size_t column = 0; column < 3; ++column) {
        t.scaledDiscountFromLinearRgb[row][column] = vc.rgbD[row] * vc.fl / 100.0 * cone[row][column];
      }
    }
    t.linearRgbFromScaledDiscount = inverse(t.scaledDiscountFromLinearRgb);
    for (std::size_t i = 0; i < t.criticalPlanes.size(); ++i) {
      const double normalised = (static_cast<double>(i) + 0.5) / 255.0;
      t.criticalPlanes[i] = normalised <= 0.040449936 ? normalised / 12.92 * 100.0
                                                      : std::pow((normalised + 0.055) / 1.055, 2.4) * 100.0;
    }
    return t;
  }();
  return built;
}

constexpr ColourVector kYFromLinearRgb{kSrgbToXyz[1]};

double signum(double x) { return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0); }

double sanitisedRadians(double angle) { return std::fmod(angle + pi * 8.0, pi * 2.0); }

double chromaticAdaptation(double component) {
  const double factor = std::pow(std::fabs(component), 0.42);
  return signum(component) * 400.0 * factor / (factor + 27.13);
}

double inverseChromaticAdaptation(double adapted) {
  const double magnitude = std::fabs(adapted);
  const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
  return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// CAM16 hue angle (radians) of a linear RGB colour.
double hueOf(const ColourVector& linearRgb) {
  const ColourVector scaled = multiply(tables().scaledDiscountFromLinearRgb, linearRgb);
  const double rA = chromaticAdaptation(scaled[0]);
  const double gA = chromaticAdaptation(scaled[1]);
  const double bA = chromaticAdaptation(scaled[2]);
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  return std::atan2(b, a);
}

// Whether going anticlockwise from a, b comes before c.
bool areInCyclicOrder(double a, double b, double c) {
  return sanitisedRadians(b - a) < sanitisedRadians(c - a);
}

ColourVector lerpPoint(const ColourVector& source, double t, const ColourVector& target) {
  return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
          source[2] + (target[2] - source[2]) * t};
}

// The point on the segment source-target whose `axis` coordinate is `coordinate`.
ColourVector setCoordinate(const ColourVector& source, double coordinate, const ColourVector& target,
                           std::size_t axis) {
  const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
  return lerpPoint(source, t, target);
}

bool isBounded(double x) { return 0.0 <= x && x <= 100.0; }

// The n-th (0-11) intersection of the plane of constant luminance y with the edges of the linear
// RGB cube, if that edge meets it. Each edge holds two channels at 0 or 100 and frees the third.
std::optional<ColourVector> nthVertex(double y, int n) {
  const double kR = kYFromLinearRgb[0];
  const double kG = kYFromLinearRgb[1];
  const double kB = kYFromLinearRgb[2];
  const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  const double coordB = n % 2 == 0 ? 0.0 : 100.0;
  ColourVector vertex{};
  if (n < 4) {
    const double g = coordA;
    const double b = coordB;
    vertex = {(y - g * kG - b * kB) / kR, g, b};
    if (!isBounded(vertex[0])) return std::nullopt;
  } else if (n < 8) {
    const double b = coordA;
    const double r = coordB;
    vertex = {r, (y - r * kR - b * kB) / kG, b};
    if (!isBounded(vertex[1])) return std::nullopt;
  } else {
    const double r = coordA;
    const double g = coordB;
    vertex = {r, g, (y - r * kR - g * kG) / kB};
    if (!isBounded(vertex[2])) return std::nullopt;
  }
  return vertex;
}

// The edge of the constant-luminance polygon whose hue range contains the target hue.
std::pair<ColourVector, ColourVector> bisectToSegment(double y, double targetHue) {
  ColourVector left{-1.0, -1.0, -1.0};
  ColourVector right = left;
  double leftHue = 0.0;
  double rightHue = 0.0;
  bool initialised = false;
  bool uncut = true;
  for (int n = 0; n < 12; ++n) {
    const std::optional<ColourVector> mid = nthVertex(y, n);
    if (!mid) continue;
    const double midHue = hueOf(*mid);
    if (!initialised) {
      left = *mid;
      right = *mid;
      leftHue = midHue;
      rightHue = midHue;
      initialised = true;
      continue;
    }
    if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
      uncut = false;
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = *mid;
        rightHue = midHue;
      } else {
        left = *mid;
        leftHue = midHue;
      }
    }
  }
  return {left, right};
}

ColourVector midpoint(const ColourVector& a, const ColourVector& b) {
  return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0};
}

int criticalPlaneBelow(double x) { return static_cast<int>(std::floor(x - 0.5)); }
int criticalPlaneAbove(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

// The gamut-boundary colour of luminance y nearest the target hue, narrowed down along each axis
// only as far as the 8-bit channel codes can tell apart.
ColourVector bisectToLimit(double y, double targetHue) {
  auto [left, right] = bisectToSegment(y, targetHue);
  double leftHue = hueOf(left);
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (left[axis] == right[axis]) continue;
    int lPlane = -1;
    int rPlane = 255;
    if (left[axis] < right[axis]) {
      lPlane = criticalPlaneBelow(exactDelinearisedChannel(left[axis]));
      rPlane = criticalPlaneAbove(exactDelinearisedChannel(right[axis]));
    } else {
      lPlane = criticalPlaneAbove(exactDelinearisedChannel(left[axis]));
      rPlane = criticalPlaneBelow(exactDelinearisedChannel(right[axis]));
    }
    for (int i = 0; i < 8; ++i) {
      if (std::abs(rPlane - lPlane) <= 1) break;
      const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
      const double midPlaneCoordinate = tables().criticalPlanes[static_cast<std::size_t>(mPlane)];
      const ColourVector mid = setCoordinate(left, midPlaneCoordinate, right, axis);
      const double midHue = hueOf(mid);
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rPlane = mPlane;
      } else {
        left = mid;
        leftHue = midHue;
        lPlane = mPlane;
      }
    }
  }
  return midpoint(left, right);
}

// Newton iteration on J for the colour of the given hue, chroma and luminance y. Empty when the
// colour falls outside sRGB (or the iteration strays there).
std::optional<std::uint32_t> findResultByJ(double hueRadians, double chroma, double y) {
  const ViewingConditions& vc = ViewingConditions::standard();
  // The first guess at J from the luminance alone.
  double j = std::sqrt(y) * 11.0;

  const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.backgroundYRatio), 0.73);
  const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);
  for (int round = 0; round < 5; ++round) {
    const double jNormalised = j / 100.0;
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalised);
    const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
    const double ac = vc.achromaticWhite * std::pow(jNormalised, 1.0 / vc.c / vc.z);
    const double p2 = ac / vc.nbb;
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    const ColourVector linearRgb = multiply(
        tables().linearRgbFromScaledDiscount,
        {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA), inverseChromaticAdaptation(bA)});
    if (linearRgb[0] < 0.0 || linearRgb[1] < 0.0 || linearRgb[2] < 0.0) {
      return std::nullopt;
    }
    const double fnj = kYFromLinearRgb[0] * linearRgb[0] + kYFromLinearRgb[1] * linearRgb[1] +
                       kYFromLinearRgb[2] * linearRgb[2];
    if (fnj <= 0.0) {
      return std::nullopt;
    }
    if (round == 4 || std::fabs(fnj - y) < 0.002) {
      if (linearRgb[0] > 100.01 || linearRgb[1] > 100.01 || linearRgb[2] > 100.01) {
        return std::nullopt;
      }
      return argbFromLinearRgb(linearRgb);
    }
    // Luminance grows roughly with the square of J, so 2 * fn(j) / j stands in for the derivative.
    j = j - (fnj - y) * j / (2.0 * fnj);
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t HctSolver::solveToArgb(double hueDegrees, double chroma, double tone) {
  if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
    return argbFromLstar(tone);
  }
  const double hueRadians = sanitisedDegrees(hueDegrees) / 180.0 * pi;
  const double y = yFromLstar(tone);
  if (const std::optional<std::uint32_t> exact = findResultByJ(hueRadians, chroma, y)) {
    return *exact;
  }
  return argbFromLinearRgb(bisectToLimit(y, hueRadians));
}

}  // namespace kestrow::platform
