// SPDX-License-Identifier: MIT
#include "model/palette.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/color_map.h"

namespace model {

namespace {

constexpr int kColors = 255;  // every index but the transparent one

double LabF(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

const std::array<Lab, kColors>& PaletteLab() {
  static const std::array<Lab, kColors> lab = [] {
    std::array<Lab, kColors> table{};
    for (int i = 0; i < kColors; ++i) table[i] = ToLab(PaletteColor(static_cast<uint8_t>(i)));
    return table;
  }();
  return lab;
}

}  // namespace

float SrgbToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

Rgb PaletteColor(uint8_t index) {
  const uint32_t pixel = kSystemColorMap[index];
  return Rgb{static_cast<float>((pixel >> 16) & 0xff) / 255, static_cast<float>((pixel >> 8) & 0xff) / 255,
             static_cast<float>(pixel & 0xff) / 255};
}

Lab ToLab(Rgb srgb) {
  const double r = SrgbToLinear(std::clamp(srgb.r, 0.0f, 1.0f));
  const double g = SrgbToLinear(std::clamp(srgb.g, 0.0f, 1.0f));
  const double b = SrgbToLinear(std::clamp(srgb.b, 0.0f, 1.0f));
  // Linear sRGB to XYZ, relative to the D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  return Lab{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

uint8_t NearestIndex(Rgb srgb) {
  const Lab want = ToLab(srgb);
  const auto& table = PaletteLab();
  int best = 0;
  double bestDistance = 1e300;
  for (int i = 0; i < kColors; ++i) {
    const double dl = table[i].l - want.l, da = table[i].a - want.a, db = table[i].b - want.b;
    const double d = dl * dl + da * da + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace model
