// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "kit/cielab.h"
#include "model/mesh.h"

// The system colour map as a palette to draw with: indices 0 to 254 (255 is
// the transparent index and never chosen), matched by the nearest colour in
// CIELAB (D65), where equal distances look about equally different.
namespace model {

// An sRGB colour, components 0..1, in CIELAB.
LabQF ToLab(Rgb srgb);

// What the palette indices show, to match and dither into: the system
// colour map, or the colour each index shows in another palette (the
// picture then holds that palette's colours alone when it is shown in it).
class IndexColors {
 public:
  // The system colour map.
  IndexColors();
  // Index i shows shown[i] (0x..RRGGBB); 255 is never chosen.
  explicit IndexColors(const std::array<uint32_t, 256>& shown);

  // The index nearest to an sRGB colour (components clamped to 0..1), the
  // lowest of equally near ones.
  uint8_t Nearest(Rgb srgb) const;
  // The colour an index shows, components 0..1.
  Rgb Color(uint8_t index) const { return colors_[index]; }
  // How many different colours the indices show.
  int Distinct() const { return distinct_; }

 private:
  static constexpr int kColors = 255;  // every index but the transparent one
  std::array<Rgb, 256> colors_{};
  std::array<LabQF, kColors> lab_{};
  int distinct_ = 0;
};

// The system colour map's.
const IndexColors& SystemColors();

// The palette index nearest to an sRGB colour in the system colour map.
uint8_t NearestIndex(Rgb srgb);

// The colour a palette index shows in the system colour map, components
// 0..1.
Rgb PaletteColor(uint8_t index);

// sRGB and linear light, components 0..1.
float SrgbToLinear(float c);
float LinearToSrgb(float c);

}  // namespace model
