// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "kit/bitmap.h"
#include "render/render.h"

// A small surface with a renderer on it and one triangle whose clip polygon
// a test sets directly.
struct Canvas {
  using Pixel = std::pair<int, int>;  // (column, row)

  int w, h;
  BBitmap bitmap;
  RenderQF renderer;
  TextureQF texture;
  TriangleQF triangle;

  explicit Canvas(int width = 64, int height = 64)
      : w(width),
        h(height),
        bitmap(BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_CMAP8),
        renderer(BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), "canvas",
                 &bitmap) {
    renderer.Erase();
    texture.color = 7;
    triangle.AddTexture(&texture);
  }

  // Clip polygon from (x, y) or (x, y, u, v) corners.
  void Polygon(const std::vector<std::array<Coord, 4>>& corners) {
    for (size_t i = 0; i < corners.size(); ++i) {
      triangle.clip[i].x = corners[i][0];
      triangle.clip[i].y = corners[i][1];
      triangle.clip[i].z = 100;
      triangle.clip[i].tx = corners[i][2];
      triangle.clip[i].ty = corners[i][3];
    }
    triangle.clipCount = static_cast<Coord>(corners.size());
  }

  // A texture of 8 x 8 texels whose texel i holds i.
  void RampTexture(int width = 8, int height = 8) {
    texture.width = static_cast<Coord>(width);
    texture.height = static_cast<Coord>(height);
    texture.AttachPixels(width * height);
    for (int i = 0; i < width * height; ++i) texture.pixels[i] = static_cast<unsigned char>(i);
  }

  uint8_t At(int x, int y) { return static_cast<uint8_t*>(bitmap.Bits())[y * bitmap.BytesPerRow() + x]; }

  // Every pixel that is no longer transparent.
  std::set<Pixel> Written() {
    std::set<Pixel> out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (At(x, y) != 255) out.insert({x, y});
      }
    }
    return out;
  }

  // Texel values of row y from column a to column b (either direction).
  std::vector<int> Values(int y, int a, int b) {
    std::vector<int> out;
    for (int x = a;; x += a <= b ? 1 : -1) {
      out.push_back(At(x, y));
      if (x == b) break;
    }
    return out;
  }
};

struct RowRun {
  int row, from, to;
};

inline std::set<Canvas::Pixel> Pixels(const std::vector<RowRun>& runs) {
  std::set<Canvas::Pixel> out;
  for (const RowRun& r : runs) {
    for (int x = r.from; x <= r.to; ++x) out.insert({x, r.row});
  }
  return out;
}
