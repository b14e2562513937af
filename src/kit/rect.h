// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>

// A point and a rectangle in float coordinates. Rectangles include their
// right and bottom edges: (0, 0, 0, 0) covers one pixel, and (0, 0, 479, 359)
// covers 480 x 360.
struct BPoint {
  float x = 0.0f;
  float y = 0.0f;
  BPoint() = default;
  BPoint(float px, float py) : x(px), y(py) {}
};

struct BRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = -1.0f;
  float bottom = -1.0f;
  BRect() = default;
  BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsValid() const { return left <= right && top <= bottom; }
  BPoint LeftTop() const { return {left, top}; }

  // The same rectangle moved so that its left top corner is at (x, y).
  BRect OffsetToCopy(float x, float y) const { return {x, y, x + right - left, y + bottom - top}; }
  BRect OffsetByCopy(float dx, float dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// A rectangle of whole pixels, both edges included, as the drawing code
// works with it. Float edges are taken down to the pixel they fall in.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;

  // Edges beyond +-2^28 (or not a number) are held there, so that the
  // clipping's sums cannot overflow.
  static int32_t Edge(float v) {
    constexpr float kLimit = 268435456.0f;
    if (!(v > -kLimit)) return -(1 << 28);
    if (!(v < kLimit)) return 1 << 28;
    return static_cast<int32_t>(std::floor(v));
  }
  static PixelRect From(BRect r) { return {Edge(r.left), Edge(r.top), Edge(r.right), Edge(r.bottom)}; }
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
  bool IsEmpty() const { return left > right || top > bottom; }
};
