// SPDX-License-Identifier: MIT
#include "model/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kit/color_map.h"

namespace model {

namespace {

// Matches sRGB colours to palette indices by their distance in Lab. The constructor works out the
// Lab value of each index that may be chosen, so Nearest converts only the wanted colour and then
// scans the table. PaletteColor and NearestIndex go through the one shared table of SystemColors.
Rgb RgbOf(uint32_t pixel) {
  return Rgb{static_cast<float>((pixel >> 16) & 0xff) / 255, static_cast<float>((pixel >> 8) & 0xff) / 255,
             static_cast<float>(pixel & 0xff) / 255};
}

}  // namespace

IndexColors::IndexColors() : IndexColors(kSystemColorMap) {}

IndexColors::IndexColors(const std::array<uint32_t, 256>& shown) {
  std::vector<uint32_t> seen;
  for (int i = 0; i < 256; ++i) {
    colors_[i] = RgbOf(shown[i]);
    // Index 255 gets a colour for Color to return, but lab_ has no place for it and distinct_
    // leaves it out.
    if (i < kColors) {
      lab_[i] = ToLab(colors_[i]);
      // The top byte is masked off, so 0xFF102030 and 0x00102030 count as one colour.
      const uint32_t rgb = shown[i] & 0xffffff;
      if (std::find(seen.begin(), seen.end(), rgb) == seen.end()) seen.push_back(rgb);
    }
  }
  distinct_ = static_cast<int>(seen.size());
}

uint8_t IndexColors::Nearest(Rgb srgb) const {
  const LabQF want = ToLab(srgb);
  int best = 0;
  double bestDistance = 1e300;
  for (int i = 0; i < kColors; ++i) {
    const double d = LabDistance2(lab_[i], want);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

const IndexColors& SystemColors() {
  // Built on the first call and once only, even when several threads ask together.
  static const IndexColors system;
  return system;
}

float SrgbToLinear(float c) {
  // The straight part near zero ends at 0.04045 / 12.92 = 0.0031308, the point where LinearToSrgb
  // changes over as well.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

Rgb PaletteColor(uint8_t index) {
  return SystemColors().Color(index);
}

// Linearised in single precision, as the rest of the model's colours are.
LabQF ToLab(Rgb srgb) {
  return LabOfLinear(SrgbToLinear(std::clamp(srgb.r, 0.0f, 1.0f)),
                     SrgbToLinear(std::clamp(srgb.g, 0.0f, 1.0f)),
                     SrgbToLinear(std::clamp(srgb.b, 0.0f, 1.0f)));
}

uint8_t NearestIndex(Rgb srgb) {
  return SystemColors().Nearest(srgb);
}

}  // namespace model
