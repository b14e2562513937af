// SPDX-License-Identifier: MIT
// The guard that lets the texture fill fetch texels unchecked: a table of
// texels at the texture's edges and buffers one byte short. Each case sets
// every corner to one texel and draws a square (rows 10 to 19, columns 10 to 20: a span of n + 1); the buffer
// holds exactly its bytes, so under AddressSanitizer a guard that lets one byte too many through is a heap
// overflow, and in any build TexelsInside says what it decided and the square shows which byte was read.
#include <gtest/gtest.h>

#include "canvas.h"
#include "render/texture_fill.h"

namespace {

struct TexelCase {
  const char* name;
  Coord width, height;
  int32_t bytes;  // the buffer's size
  Coord tx, ty;   // every corner's texel
  bool inside;    // TexelsInside: fetched unchecked
  int texel;      // the byte read: buffer index + 10
};

void PrintTo(const TexelCase& c, std::ostream* os) {
  *os << c.name;
}

class TexelBoundary : public testing::TestWithParam<TexelCase> {};

TEST_P(TexelBoundary, GuardsTheBuffer) {
  const TexelCase& c = GetParam();
  Canvas canvas(32, 32);
  canvas.texture.AttachPixels(c.bytes);
  for (int32_t i = 0; i < c.bytes; ++i) canvas.texture.pixels[i] = static_cast<unsigned char>(i + 10);
  canvas.texture.width = c.width;
  canvas.texture.height = c.height;
  canvas.Polygon({{10, 10, c.tx, c.ty}, {20, 10, c.tx, c.ty}, {20, 20, c.tx, c.ty}, {10, 20, c.tx, c.ty}});

  EXPECT_EQ(TexelsInside(canvas.triangle, canvas.texture), c.inside);
  canvas.renderer.RenderTriangleText(&canvas.triangle);
  const std::set<Canvas::Pixel> square = Pixels({{10, 10, 20},
                                                 {11, 10, 20},
                                                 {12, 10, 20},
                                                 {13, 10, 20},
                                                 {14, 10, 20},
                                                 {15, 10, 20},
                                                 {16, 10, 20},
                                                 {17, 10, 20},
                                                 {18, 10, 20},
                                                 {19, 10, 20}});
  EXPECT_EQ(canvas.Written(), square);
  for (const auto& [x, y] : square) ASSERT_EQ(canvas.At(x, y), c.texel) << x << ',' << y;
}

const TexelCase kCases[] = {
    {"FirstTexel", 4, 4, 16, 0, 0, true, 10},
    {"LastColumnOfARow", 4, 4, 16, 3, 1, true, 17},
    {"LastTexel", 4, 4, 16, 3, 3, true, 25},
    // One column past the last: on the last row that is one byte past the
    // buffer, read clamped as the last byte.
    {"ColumnEqualToWidth", 4, 4, 16, 4, 3, false, 25},
    {"ColumnEqualToWidthMidRow", 4, 4, 16, 4, 1, false, 18},
    {"RowEqualToHeight", 4, 4, 16, 0, 4, false, 25},
    {"ColumnBelowZero", 4, 4, 16, -1, 0, false, 10},
    {"RowBelowZero", 4, 4, 16, 0, -1, false, 10},
    // A buffer one byte short of width x height: the last texel is past it.
    {"BufferOneByteShort", 4, 4, 15, 3, 3, false, 24},
    {"BufferOneByteShortFirstTexel", 4, 4, 15, 0, 0, false, 10},
    {"ZeroWidth", 0, 4, 16, 0, 0, false, 10},
    {"NegativeWidth", -4, 4, 16, 0, 1, false, 10},
    {"ZeroHeight", 4, 0, 16, 0, 0, false, 10},
    {"NegativeHeight", 4, -4, 16, 1, 0, false, 11},
};

INSTANTIATE_TEST_SUITE_P(, TexelBoundary, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TexelCase>& info) { return info.param.name; });

}  // namespace
