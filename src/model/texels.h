// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "model/mesh.h"
#include "model/palette.h"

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

// How the colours between a palette's come out: each texel's nearest
// colour alone; Floyd-Steinberg error diffusion on serpentine rows, each
// texel's error in linear light spread over its neighbours, so mid-tones
// come out as a fine mix rather than bands; or an 8 x 8 ordered (Bayer)
// pattern, a regular texture that stays put as the model turns.
enum class Dither { kNone, kFloydSteinberg, kOrdered };

// The image as the indices of colors, row after row, never the transparent
// index, dithered as asked.
std::vector<uint8_t> ToPalette(const Image& image, Dither dither, const IndexColors& colors = SystemColors());

// The image with each texel's linear light times shade (0..1).
Image Shaded(const Image& image, float shade);

// The colour at texture coordinates (u, v) (v = 0 at the top; repeated
// outside 0..1), sRGB, bilinear.
Rgb Sample(const Image& image, Uv uv);

}  // namespace model
