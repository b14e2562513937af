// SPDX-License-Identifier: MIT
#include "model/texels.h"

#include <algorithm>
#include <cmath>

#include "model/palette.h"

namespace model {

namespace {

// Resizes, shades and samples images and turns them into palette indices. Colours are unpacked to
// linear light by LinearAt, worked on there, and brought back to sRGB for packing or for the
// palette lookup. Resample and Sample both read through Bilinear; ToPalette chooses between error
// diffusion, which carries state from texel to texel, and an ordered pattern, which depends on the
// texel's position alone.
struct Linear {
  float r = 0, g = 0, b = 0;
};

// The caller keeps x and y inside the image. The top byte of the pixel is not read, so alpha plays
// no part in what follows.
Linear LinearAt(const Image& image, int x, int y) {
  const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
  return Linear{SrgbToLinear(static_cast<float>((p >> 16) & 0xff) / 255),
                SrgbToLinear(static_cast<float>((p >> 8) & 0xff) / 255),
                SrgbToLinear(static_cast<float>(p & 0xff) / 255)};
}

// Bilinear in linear light at a position in source texels (centres at +0.5),
// clamped at the edges.
Linear Bilinear(const Image& image, double x, double y) {
  // Moves from positions with centres at +0.5 to texel indices. In a row of 4, x = 2.25 becomes
  // 1.75: texels 1 and 2, weighted 0.25 and 0.75. The image needs at least one texel a side, or
  // the clamp's bounds cross.
  x = std::clamp(x - 0.5, 0.0, image.width - 1.0);
  y = std::clamp(y - 0.5, 0.0, image.height - 1.0);
  // Truncation is a floor here, since the clamp left nothing negative.
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
  const auto fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
  const Linear a = LinearAt(image, x0, y0), b = LinearAt(image, x1, y0);
  const Linear c = LinearAt(image, x0, y1), d = LinearAt(image, x1, y1);
  const auto mix = [&](float p, float q, float s, float t) {
    return (p * (1 - fx) + q * fx) * (1 - fy) + (s * (1 - fx) + t * fx) * fy;
  };
  return Linear{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
}

// The result is opaque whatever the source was. The second clamp keeps a value rounded a hair
// above 1 from becoming 256 and spilling into the next channel.
uint32_t Pack(Linear c) {
  const auto byte = [](float v) {
    return static_cast<uint32_t>(
        std::lround(std::clamp(LinearToSrgb(std::clamp(v, 0.0f, 1.0f)), 0.0f, 1.0f) * 255));
  };
  return 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace

Image Resample(const Image& image, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  const double sx = static_cast<double>(image.width) / width;
  const double sy = static_cast<double>(image.height) / height;
  // Enough samples that they lie at most one source texel apart: 100 texels to 32 gives sx = 3.125
  // and 4 samples a side. Enlarging takes a single sample.
  const int nx = std::max(1, static_cast<int>(std::ceil(sx)));
  const int ny = std::max(1, static_cast<int>(std::ceil(sy)));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Linear sum;
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          // Sample centres are spread evenly over the new texel's area. At equal size the one
          // sample falls on a source centre, so the texel is read without blending.
          const Linear s = Bilinear(image, (x + (i + 0.5) / nx) * sx, (y + (j + 0.5) / ny) * sy);
          sum.r += s.r;
          sum.g += s.g;
          sum.b += s.b;
        }
      }
      const auto n = static_cast<float>(nx * ny);
      out.pixels[static_cast<size_t>(y) * width + x] = Pack(Linear{sum.r / n, sum.g / n, sum.b / n});
    }
  }
  return out;
}

namespace {

// Nearest colours with Floyd-Steinberg error diffusion (or none).
std::vector<uint8_t> Diffused(const Image& image, bool dither, const IndexColors& colors) {
  const int w = image.width, h = image.height;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h);
  // The error carried to this row and the next, in linear light, with a
  // texel of margin on either side.
  std::vector<Linear> here(w + 2), next(w + 2);
  for (int y = 0; y < h; ++y) {
    // Odd rows run right to left, so the error is not always pushed the same way.
    const bool leftward = dither && (y % 2 == 1);
    for (int k = 0; k < w; ++k) {
      const int x = leftward ? w - 1 - k : k;
      Linear want = LinearAt(image, x, y);
      if (dither) {
        want.r += here[x + 1].r;
        want.g += here[x + 1].g;
        want.b += here[x + 1].b;
      }
      // Only the lookup is clamped. want keeps its overshoot, so a 1.2 matched by 1.0 still passes
      // 0.2 on to the neighbours.
      const Rgb srgb{LinearToSrgb(std::clamp(want.r, 0.0f, 1.0f)),
                     LinearToSrgb(std::clamp(want.g, 0.0f, 1.0f)),
                     LinearToSrgb(std::clamp(want.b, 0.0f, 1.0f))};
      const uint8_t index = colors.Nearest(srgb);
      out[static_cast<size_t>(y) * w + x] = index;
      if (!dither) continue;
      const Rgb got = colors.Color(index);
      const Linear error{want.r - SrgbToLinear(got.r), want.g - SrgbToLinear(got.g),
                         want.b - SrgbToLinear(got.b)};
      // The weights are mirrored with the direction: 7/16 goes to the texel visited next, and the
      // 3, 5 and 1 sixteenths to the row below. Shares that would fall past a side are dropped.
      const int ahead = leftward ? -1 : 1;
      const auto spread = [&](std::vector<Linear>& row, int column, float weight) {
        Linear& e = row[column + 1];
        e.r += error.r * weight;
        e.g += error.g * weight;
        e.b += error.b * weight;
      };
      if (x + ahead >= 0 && x + ahead < w) spread(here, x + ahead, 7.0f / 16);
      if (x - ahead >= 0 && x - ahead < w) spread(next, x - ahead, 3.0f / 16);
      spread(next, x, 5.0f / 16);
      if (x + ahead >= 0 && x + ahead < w) spread(next, x + ahead, 1.0f / 16);
    }
    // The row below becomes the current one; its successor must start at zero, or errors already
    // spent would be added again.
    here.swap(next);
    std::fill(next.begin(), next.end(), Linear{});
  }
  return out;
}

// Nearest colours after an 8 x 8 Bayer threshold is added to each texel in
// sRGB, as wide as the step between the palette's colours: about one over
// the cube root of how many there are.
std::vector<uint8_t> Ordered(const Image& image, const IndexColors& colors) {
  static constexpr uint8_t kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                           {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                           {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                           {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // With 8 distinct colours the spread is 1/2, with 216 it is 1/6. The floor of 2 avoids dividing
  // by zero.
  const float spread = 1.0f / std::cbrt(static_cast<float>(std::max(2, colors.Distinct())));
  const int w = image.width, h = image.height;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Linear c = LinearAt(image, x, y);
      // Centred on zero, from -0.492 for entry 0 to +0.492 for entry 63, so the pattern does not
      // brighten or darken the image overall. All three channels get the same offset.
      const float offset = (static_cast<float>(kBayer[y % 8][x % 8]) + 0.5f) / 64 - 0.5f;
      const auto at = [&](float v) {
        return std::clamp(LinearToSrgb(std::clamp(v, 0.0f, 1.0f)) + offset * spread, 0.0f, 1.0f);
      };
      out[static_cast<size_t>(y) * w + x] = colors.Nearest(Rgb{at(c.r), at(c.g), at(c.b)});
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> ToPalette(const Image& image, Dither dither, const IndexColors& colors) {
  if (dither == Dither::kOrdered) return Ordered(image, colors);
  // Without dithering the same loop runs with no error carried, leaving the plain nearest colour.
  return Diffused(image, dither == Dither::kFloydSteinberg, colors);
}

Image Shaded(const Image& image, float shade) {
  Image out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Linear c = LinearAt(image, x, y);
      // Scaling in linear light darkens less in sRGB numbers than the factor suggests: white at
      // shade 0.5 comes out near 188, not 128.
      out.pixels[static_cast<size_t>(y) * image.width + x] =
          Pack(Linear{c.r * shade, c.g * shade, c.b * shade});
    }
  }
  return out;
}

Rgb Sample(const Image& image, Uv uv) {
  // Keeps the fraction, also below zero: -0.25 reads at 0.75, and exactly 1 wraps to 0. Bilinear
  // still clamps at the edges, so the two sides of a repeat are not blended.
  const double u = uv.u - std::floor(uv.u), v = uv.v - std::floor(uv.v);
  const Linear c = Bilinear(image, u * image.width, v * image.height);
  return Rgb{LinearToSrgb(c.r), LinearToSrgb(c.g), LinearToSrgb(c.b)};
}

}  // namespace model
