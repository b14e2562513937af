#pragma once

// A point and a rectangle in float coordinates. Rectangles include their
// right and bottom edges: (0, 0, 0, 0) covers one pixel.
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
};
