// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "kit/cielab.h"
#include "model/mesh.h"

// The system colour map as a palette to draw with: indices 0 to 254 (255 is
// the transparent index and never chosen), matched by the nearest colour in
// CIELAB (D65), where equal distances look about equally different.
namespace model {

// An sRGB colour, components 0..1, in CIELAB.
LabQF ToLab(Rgb srgb);

// The palette index nearest to an sRGB colour (components clamped to 0..1).
uint8_t NearestIndex(Rgb srgb);

// The colour a palette index shows, components 0..1.
Rgb PaletteColor(uint8_t index);

// sRGB and linear light, components 0..1.
float SrgbToLinear(float c);
float LinearToSrgb(float c);

}  // namespace model
