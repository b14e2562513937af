// SPDX-License-Identifier: MIT
// What the SDL display writes into a desktop window besides the screen
// itself: each pixel widened to its scale, and the text overlay laid over
// the picture on the way.
#include "platform/sdl/window_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/overlay_font.h"
#include "platform/sdl/text_overlay.h"

namespace {

TEST(WindowPixels, RowsWidenedToTheScale) {
  const uint32_t row[] = {0xff000001, 0xff000002, 0xff000003};
  for (int scale = 1; scale <= 4; ++scale) {
    std::vector<uint32_t> words(3 * scale + 1, 0xdeadbeef);
    WidenRow32(row, 3, scale, words.data());
    std::vector<uint8_t> bytes(3 * 3 * scale + 1, 0xee);
    const uint8_t packed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // three 3-byte pixels
    WidenRowBytes(packed, 3, 3, scale, bytes.data());
    for (int x = 0; x < 3 * scale; ++x) {
      EXPECT_EQ(words[x], row[x / scale]) << "scale " << scale << " x " << x;
      for (int b = 0; b < 3; ++b)
        EXPECT_EQ(bytes[3 * x + b], packed[3 * (x / scale) + b]) << "scale " << scale << " x " << x;
    }
    EXPECT_EQ(words[3 * scale], 0xdeadbeef) << "written past the row at scale " << scale;
    EXPECT_EQ(bytes[9 * scale], 0xee) << "written past the row at scale " << scale;
  }
}

// A screen of width x height through the overlay, as a picture: '.' as it
// was, 'd' dimmed beneath the panel, '#' the text's ink.
std::vector<std::string> Through(const TextOverlayQF& overlay, int32_t width, int32_t height) {
  constexpr uint32_t kPixel = 0xff8040c0;
  std::vector<std::string> picture;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> row(static_cast<size_t>(width), kPixel);
    // In two pieces, as a display writes two damaged rectangles.
    const int32_t half = width / 2;
    overlay.Apply(y, 0, row.data(), half);
    overlay.Apply(y, half, row.data() + half, width - half);
    std::string line;
    for (const uint32_t p : row)
      line += p == kPixel                       ? '.'
              : p == TextOverlayQF::kInk        ? '#'
              : p == TextOverlayQF::Dim(kPixel) ? 'd'
                                                : '?';
    picture.push_back(line);
  }
  return picture;
}

TEST(TextOverlayQF, TextOnACentredPanel) {
  TextOverlayQF overlay;
  overlay.Layout("H\n", 20, 24);
  ASSERT_FALSE(overlay.Empty());
  // 6 pixels of padding about one glyph of 5 x 9 (H has nothing below the
  // baseline), centred.
  const std::vector<std::string> expected = {
      "....................",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".dddddd#ddd#dddddd..",  //
      ".dddddd#ddd#dddddd..",  //
      ".dddddd#ddd#dddddd..",  //
      ".dddddd#####dddddd..",  //
      ".dddddd#ddd#dddddd..",  //
      ".dddddd#ddd#dddddd..",  //
      ".dddddd#ddd#dddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      ".ddddddddddddddddd..",  //
      "....................",  //
      "....................",  //
  };
  EXPECT_EQ(Through(overlay, 20, 24), expected);
}

TEST(TextOverlayQF, LinesAndColumnsInTheirCells) {
  TextOverlayQF overlay;
  overlay.Layout("a\n j", 200, 100);
  const PixelRect panel = overlay.Panel();
  EXPECT_EQ(panel.Width(), 2 * 6 + 2 * overlay_font::kCellWidth - 1);
  EXPECT_EQ(panel.Height(), 2 * 6 + 2 * overlay_font::kCellHeight - 2);
  const std::vector<std::string> picture = Through(overlay, 200, 100);
  // Every glyph pixel of 'a' in the first cell, of 'j' (with its
  // descender) in the second column of the second line.
  for (int y = 0; y < overlay_font::kGlyphHeight; ++y) {
    for (int x = 0; x < overlay_font::kGlyphWidth; ++x) {
      const int ax = panel.left + 6 + x, ay = panel.top + 6 + y;
      const int jx = ax + overlay_font::kCellWidth, jy = ay + overlay_font::kCellHeight;
      EXPECT_EQ(picture[ay][ax] == '#', overlay_font::Ink('a', x, y)) << "a at " << x << "," << y;
      EXPECT_EQ(picture[jy][jx] == '#', overlay_font::Ink('j', x, y)) << "j at " << x << "," << y;
    }
  }
  EXPECT_TRUE(overlay_font::Ink('j', 1, 8)) << "j reaches below the baseline";
}

TEST(TextOverlayQF, EmptyTextShowsNothingAndLongTextIsCut) {
  TextOverlayQF overlay;
  overlay.Layout("", 20, 20);
  EXPECT_TRUE(overlay.Empty());
  EXPECT_EQ(Through(overlay, 20, 20), std::vector<std::string>(20, std::string(20, '.')));
  overlay.Layout(std::string(100, 'W') + "\n" + std::string(100, 'W'), 30, 12);
  const PixelRect panel = overlay.Panel();
  EXPECT_EQ(panel.left, 0);
  EXPECT_EQ(panel.right, 29);
  EXPECT_EQ(panel.top, 0);
  EXPECT_EQ(panel.bottom, 11);
  // Characters without a glyph show as '?'.
  for (int y = 0; y < overlay_font::kGlyphHeight; ++y)
    for (int x = 0; x < overlay_font::kGlyphWidth; ++x)
      EXPECT_EQ(overlay_font::Ink('\t', x, y), overlay_font::Ink('?', x, y));
}

}  // namespace
