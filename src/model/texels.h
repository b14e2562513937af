// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "model/mesh.h"

// Texel files from images: resampled to the size the texture fill is given,
// then converted to palette indices.
namespace model {

// The largest side of a texture, and the smallest worth a texel file: a
// texture-mapped face the loader gives a buffer of its own, so the sides
// are kept small.
inline constexpr int kMaxTextureSide = 256;
inline constexpr int kMinTextureSide = 32;

// The image resampled to width x height: each new texel the mean, in linear
// light, of the source area it covers (bilinear samples on a grid as fine as
// the source), so shrinking does not alias and enlarging stays smooth.
Image Resample(const Image& image, int width, int height);

// The image as palette indices, row after row, never the transparent index.
// With dither, Floyd-Steinberg error diffusion on serpentine rows spreads
// each texel's error in linear light over its neighbours, so mid-tones that
// fall between palette colours come out as a fine mix rather than bands.
std::vector<uint8_t> ToPalette(const Image& image, bool dither);

// The image with each texel's linear light times shade (0..1).
Image Shaded(const Image& image, float shade);

// The colour at texture coordinates (u, v) (v = 0 at the top; repeated
// outside 0..1), sRGB, bilinear.
Rgb Sample(const Image& image, Uv uv);

}  // namespace model
