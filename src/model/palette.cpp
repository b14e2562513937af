// SPDX-License-Identifier: MIT
#include "model/palette.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/color_map.h"

namespace model {

namespace {

constexpr int kColors = 255;  // every index but the transparent one

const std::array<LabQF, kColors>& PaletteLab() {
  static const std::array<LabQF, kColors> lab = [] {
    std::array<LabQF, kColors> table{};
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

// Linearised in single precision, as the rest of the model's colours are.
LabQF ToLab(Rgb srgb) {
  return LabOfLinear(SrgbToLinear(std::clamp(srgb.r, 0.0f, 1.0f)), SrgbToLinear(std::clamp(srgb.g, 0.0f, 1.0f)),
                     SrgbToLinear(std::clamp(srgb.b, 0.0f, 1.0f)));
}

uint8_t NearestIndex(Rgb srgb) {
  const LabQF want = ToLab(srgb);
  const auto& table = PaletteLab();
  int best = 0;
  double bestDistance = 1e300;
  for (int i = 0; i < kColors; ++i) {
    const double d = LabDistance2(table[i], want);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace model
