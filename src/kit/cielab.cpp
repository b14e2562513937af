// SPDX-License-Identifier: MIT
#include "kit/cielab.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double c) {
  c = std::clamp(c, 0.0, 1.0);
  // Undoes the sRGB curve, which is a straight line near black and a power above it: 0.5 becomes
  // about 0.214.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The CIELAB companding of a relative XYZ component.
double Companded(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  // Both branches give 6/29 at the threshold, so the curve has no jump there: the line yields 2/29
  // + 4/29.
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

}  // namespace

LabQF LabOfSrgb(double red, double green, double blue) {
  return LabOfLinear(Linear(red), Linear(green), Linear(blue));
}

LabQF LabOfLinear(double r, double g, double b) {
  // Linear sRGB to XYZ, relative to the D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = Companded(x), fy = Companded(y), fz = Companded(z);
  // White has all three near 1, so l is 116 - 16 = 100; black has 4/29 in each, so l is 16 - 16 =
  // 0.
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

LabQF LabOfPixel(uint32_t pixel) {
  return LabOfSrgb(static_cast<double>((pixel >> 16) & 0xff) / 255,
                   static_cast<double>((pixel >> 8) & 0xff) / 255, static_cast<double>(pixel & 0xff) / 255);
}
