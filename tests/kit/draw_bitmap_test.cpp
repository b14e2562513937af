// SPDX-License-Identifier: MIT
// DrawBitmap: the copy and over modes through the colour map, and the
// clipping of both rectangles to both bitmaps and to the view.
#include "kit/draw_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "kit/application.h"
#include "kit/color_map.h"
#include "kit/window.h"
#include "platform/headless/headless_display.h"
#include "support/pixels.h"

namespace {

// The expected colours spelled out in these tests have 0xff as their top byte, so a pixel that
// still holds this value was not written.
constexpr uint32_t kMarker = 0x12345678;

TEST(DrawBitmap, CopyAndOverThroughTheColorMap) {
  // Rectangle edges are inclusive: 0 to 4 is five pixels wide and 0 to 0 is one pixel high.
  BBitmap source(BRect(0, 0, 4, 0), B_CMAP8);
  const uint8_t indices[] = {0, 51, 215, 254, 255};
  for (int x = 0; x < 5; ++x) Index8(source, x, 0) = indices[x];
  struct Case {
    drawing_mode mode;
    uint32_t expected[5];
  };
  // Index 51 is 36 + 2 * 6 + 3 in the colour cube, hence 0x33, 0x66, 0x99. Indices 0 and 255 both
  // copy as black; only the over mode tells them apart, by leaving the marker under 255.
  const Case cases[] = {
      {B_OP_COPY, {0xff000000, 0xff336699, 0xffffffff, 0xfff8f8f8, 0xff000000}},
      {B_OP_OVER, {0xff000000, 0xff336699, 0xffffffff, 0xfff8f8f8, kMarker}},
  };
  for (const Case& c : cases) {
    BBitmap target(BRect(0, 0, 4, 0), B_RGB32);
    Fill32(target, kMarker);
    DrawBitmapRect(source, {0, 0, 4, 0}, target, {0, 0, 4, 0}, {0, 0, 4, 0}, c.mode);
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(Pixel32(target, x, 0), c.expected[x]) << "mode " << c.mode << " x " << x;
  }
}

TEST(DrawBitmap, ThirtyTwoBitCopyAndEightBitTargets) {
  BBitmap source(BRect(0, 0, 1, 1), B_RGB32);
  // The four pixels end in 1 to 4, row by row. Drawn at (1, 1), the first lands on (1, 1) and the
  // last on (2, 2).
  for (int i = 0; i < 4; ++i) SetPixel32(source, i % 2, i / 2, 0xff000001u + static_cast<uint32_t>(i));
  BBitmap target(BRect(0, 0, 2, 2), B_RGB32);
  Fill32(target, kMarker);
  DrawBitmapRect(source, {0, 0, 1, 1}, target, {1, 1, 2, 2}, {0, 0, 2, 2}, B_OP_OVER);
  EXPECT_EQ(Pixel32(target, 0, 0), kMarker);
  EXPECT_EQ(Pixel32(target, 1, 1), 0xff000001u);
  EXPECT_EQ(Pixel32(target, 2, 2), 0xff000004u);

  // 8-bit to 8-bit keeps indices (over skips 255); 32-bit pixels are never
  // reduced to indices.
  BBitmap indexed(BRect(0, 0, 1, 0), B_CMAP8);
  Index8(indexed, 0, 0) = 9;
  Index8(indexed, 1, 0) = 255;
  BBitmap indexedTarget(BRect(0, 0, 1, 0), B_CMAP8);
  // A value other than 255 lies underneath, so the skipped pixel can be told from a copied one.
  Index8(indexedTarget, 1, 0) = 7;
  DrawBitmapRect(indexed, {0, 0, 1, 0}, indexedTarget, {0, 0, 1, 0}, {0, 0, 1, 0}, B_OP_OVER);
  EXPECT_EQ(Index8(indexedTarget, 0, 0), 9);
  EXPECT_EQ(Index8(indexedTarget, 1, 0), 7);
  // The returned rectangle is the part that was drawn, so an empty one reports that the draw was
  // turned down.
  EXPECT_TRUE(
      DrawBitmapRect(source, {0, 0, 1, 1}, indexedTarget, {0, 0, 1, 1}, {0, 0, 1, 0}, B_OP_COPY).IsEmpty());
}

// The plain meaning of a draw, pixel by pixel: a target pixel of the
// destination rectangle is written when it lies in the target and the clip
// and its source pixel lies in the source bitmap and the source rectangle.
void ReferenceDraw(const BBitmap& source, PixelRect from, BBitmap& target, PixelRect to, PixelRect clip,
                   drawing_mode mode) {
  // Edges are inclusive, so the overlap takes the largest of the near edges and the smallest of
  // the far ones, with size minus 1 as a bitmap's last row or column.
  const int32_t top = std::max({to.top, clip.top, 0});
  const int32_t bottom = std::min({to.bottom, clip.bottom, target.PixelHeight() - 1});
  const int32_t left = std::max({to.left, clip.left, 0});
  const int32_t right = std::min({to.right, clip.right, target.PixelWidth() - 1});
  for (int32_t y = top; y <= bottom; ++y) {
    for (int32_t x = left; x <= right; ++x) {
      // The offset within the destination is carried over to the source unscaled, so a larger
      // destination is filled only as far as the source reaches.
      const int32_t sx = from.left + (x - to.left);
      const int32_t sy = from.top + (y - to.top);
      // Only the far edges need a test: x starts at to.left or later, so sx cannot be less than
      // from.left, and the same holds for sy.
      if (sx > from.right || sy > from.bottom) continue;
      if (sx < 0 || sy < 0 || sx >= source.PixelWidth() || sy >= source.PixelHeight()) continue;
      // Rows are stepped by BytesPerRow, because a row may be padded beyond its pixels.
      const uint8_t index = static_cast<const uint8_t*>(source.Bits())[sy * source.BytesPerRow() + sx];
      if (mode == B_OP_OVER && index == 255) continue;
      SetPixel32(target, x, y, kSystemColorMap[index]);
    }
  }
}

// Collects the pixels one by one and leaves out row padding, so two bitmaps compare equal when
// their visible pixels do.
std::vector<uint32_t> Words(const BBitmap& bitmap) {
  std::vector<uint32_t> words;
  for (int32_t y = 0; y < bitmap.PixelHeight(); ++y) {
    for (int32_t x = 0; x < bitmap.PixelWidth(); ++x) words.push_back(Pixel32(bitmap, x, y));
  }
  return words;
}

TEST(DrawBitmap, ClipsBothRectanglesToBothBitmapsAndTheView) {
  struct Case {
    const char* name;
    PixelRect from, to, clip;
    // The rectangle left after clipping, the same for both modes, so pixels skipped as transparent
    // do not shrink it. For "source's left edge", source columns -2 to 1 go to target columns 3 to
    // 6; column 0 is the first that exists and lands on 5, so the rectangle starts there.
    PixelRect written;  // empty: nothing
  };
  // Reaches beyond the target on every side, so in the cases that use it the clip cuts nothing and
  // the bitmaps' own edges decide.
  const PixelRect all{-100, -100, 100, 100};
  const Case cases[] = {
      {"inside", {1, 1, 3, 2}, {2, 3, 4, 4}, all, {2, 3, 4, 4}},
      {"target's left edge", {0, 0, 3, 2}, {-2, 0, 1, 2}, all, {0, 0, 1, 2}},
      {"target's top edge", {0, 0, 2, 3}, {0, -2, 2, 1}, all, {0, 0, 2, 1}},
      {"target's right edge", {0, 0, 3, 1}, {6, 0, 9, 1}, all, {6, 0, 7, 1}},
      {"target's bottom edge", {0, 0, 1, 3}, {0, 5, 1, 8}, all, {0, 5, 1, 6}},
      {"source's left edge", {-2, 0, 1, 1}, {3, 3, 6, 4}, all, {5, 3, 6, 4}},
      {"source's top edge", {0, -1, 1, 1}, {0, 0, 1, 2}, all, {0, 1, 1, 2}},
      {"source's right edge", {4, 0, 7, 0}, {0, 0, 3, 0}, all, {0, 0, 1, 0}},
      {"source's bottom edge", {0, 3, 0, 6}, {7, 0, 7, 3}, all, {7, 0, 7, 1}},
      {"first turn's square", {-4, -4, 4, 4}, {-4, -4, 4, 4}, all, {0, 0, 4, 4}},
      {"over every edge", {-3, -3, 9, 9}, {-3, -3, 9, 9}, all, {0, 0, 5, 4}},
      {"source out of reach", {10, 10, 12, 12}, {0, 0, 2, 2}, all, {}},
      {"target out of reach", {0, 0, 2, 2}, {-9, -9, -7, -7}, all, {}},
      {"view's frame", {0, 0, 5, 4}, {0, 0, 5, 4}, {2, 2, 5, 5}, {2, 2, 5, 4}},
      {"unequal sizes", {0, 0, 1, 1}, {3, 3, 6, 6}, all, {3, 3, 4, 4}},
      {"inverted rectangle", {3, 3, 1, 1}, {3, 3, 1, 1}, all, {}},
      {"far away", {-1 << 28, -1 << 28, 1 << 28, 1 << 28}, {-1 << 28, 0, 1 << 28, 0}, all, {}},
  };
  // The source is 6 x 5 and the target 8 x 7, so clipping against the wrong bitmap, or swapping
  // width and height, changes the result.
  BBitmap source(BRect(0, 0, 5, 4), B_CMAP8);
  // Pixels whose x + y is a multiple of 4 are transparent. The others get distinct indices, at
  // most 7 * 5 + 40 * 4 = 195, so a draw that is off by one pixel shows.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x)
      Index8(source, x, y) = (x + y) % 4 == 0 ? 255 : static_cast<uint8_t>(7 * x + 40 * y);
  }
  for (const Case& c : cases) {
    for (const drawing_mode mode : {B_OP_COPY, B_OP_OVER}) {
      BBitmap target(BRect(0, 0, 7, 6), B_RGB32);
      BBitmap expected(BRect(0, 0, 7, 6), B_RGB32);
      Fill32(target, kMarker);
      Fill32(expected, kMarker);
      const PixelRect written = DrawBitmapRect(source, c.from, target, c.to, c.clip, mode);
      ReferenceDraw(source, c.from, expected, c.to, c.clip, mode);
      // The whole target is compared, so a stray write outside the expected rectangle fails too.
      EXPECT_EQ(Words(target), Words(expected)) << c.name << ", mode " << mode;
      EXPECT_EQ(written.IsEmpty(), c.written.IsEmpty()) << c.name;
      // Only the emptiness of an empty rectangle counts; its edges are not compared.
      if (!c.written.IsEmpty()) {
        EXPECT_EQ(written.left, c.written.left) << c.name;
        EXPECT_EQ(written.top, c.written.top) << c.name;
        EXPECT_EQ(written.right, c.written.right) << c.name;
        EXPECT_EQ(written.bottom, c.written.bottom) << c.name;
      }
    }
  }
}

TEST(DrawBitmap, ViewOfABitmapDrawsInItsFrame) {
  BBitmap source(BRect(0, 0, 2, 2), B_CMAP8);
  for (int i = 0; i < 9; ++i) Index8(source, i % 3, i / 3) = static_cast<uint8_t>(i + 1);
  // The last argument makes a bitmap that accepts child views, which AddChild below needs.
  BBitmap target(BRect(0, 0, 5, 5), B_RGB32, true);
  Fill32(target, kMarker);
  auto* view = new BView(BRect(2, 1, 4, 3), "child", B_FOLLOW_NONE, B_WILL_DRAW);
  target.AddChild(view);

  // View (0, 0) is target (2, 1); the frame's edge cuts the source's last
  // column and row that (1, 1) would put at target (5, 4).
  view->DrawBitmap(&source, BRect(0, 0, 2, 2), BRect(1, 1, 3, 3));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The view covers target columns 2 to 4 and rows 1 to 3. Drawing at view (1, 1) starts at
      // target (3, 2), so only 2 x 2 pixels fit: (3, 2) takes index 1 and (4, 3) takes index (3 -
      // 2) * 3 + (4 - 3) + 1 = 5.
      const bool inside = x >= 3 && x <= 4 && y >= 2 && y <= 3;
      const uint32_t want = inside ? kSystemColorMap[(y - 2) * 3 + (x - 3) + 1] : kMarker;
      EXPECT_EQ(Pixel32(target, x, y), want) << x << ", " << y;
    }
  }

  Fill32(target, kMarker);
  // Given only a point, the source is drawn at its own size. Its 3 x 3 pixels fill the frame
  // exactly, so the last index, 9, lands on (4, 3).
  view->DrawBitmap(&source, BPoint(0, 0));
  EXPECT_EQ(Pixel32(target, 2, 1), kSystemColorMap[1]);
  EXPECT_EQ(Pixel32(target, 4, 3), kSystemColorMap[9]);
  EXPECT_EQ(Pixel32(target, 5, 4), kMarker);
}

TEST(DrawBitmap, BackdropIsTiledOverTheView) {
  // The application is made before the window and goes out of scope only after the window is
  // deleted.
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  // A frame of 0..6 x 0..4 is 7 x 5 pixels; the backdrop is 3 x 2.
  auto* window = new BWindow(BRect(10, 10, 16, 14), "W", B_TITLED_WINDOW, 0);
  BBitmap backdrop(BRect(0, 0, 2, 1), B_RGB32);
  // Each backdrop pixel has a colour of its own, so a tile that starts at the wrong place shows.
  for (int i = 0; i < 6; ++i) SetPixel32(backdrop, i % 3, i / 3, 0xff000010u + static_cast<uint32_t>(i));
  // One column narrower than the window, which leaves column 6 under no view.
  auto* view = new BView(BRect(0, 0, 5, 4), "v", B_FOLLOW_NONE, B_WILL_DRAW);
  view->SetViewBitmap(&backdrop, BRect(0, 0, 2, 1), BRect(0, 0, 2, 1));
  window->AddChild(view);
  window->Redraw();
  const BBitmap& screen = window->Screen();
  ASSERT_EQ(screen.PixelWidth(), 7);
  ASSERT_EQ(screen.PixelHeight(), 5);
  // Six columns hold two whole tiles, while five rows hold two and a half, so the last row checks
  // a tile cut by the view's edge.
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(Pixel32(screen, x, y), Pixel32(backdrop, x % 3, y % 2)) << x << ", " << y;
    EXPECT_EQ(Pixel32(screen, 6, y), 0u) << "outside every view nothing is painted";
  }
  delete window;
}

TEST(DrawBitmap, BackdropIsPaintedWhenSetShowKeepsDrawing) {
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  auto* window = new BWindow(BRect(0, 0, 3, 3), "W", B_TITLED_WINDOW, 0);
  auto* view = new BView(BRect(0, 0, 3, 3), "v", B_FOLLOW_NONE, B_WILL_DRAW);
  window->AddChild(view);
  BBitmap backdrop(BRect(0, 0, 3, 3), B_RGB32);
  Fill32(backdrop, 0xff445566);
  // The view already belongs to the window here, so setting the backdrop has to paint it at once,
  // without a Redraw or Show.
  view->SetViewBitmap(&backdrop, BRect(0, 0, 3, 3), BRect(0, 0, 3, 3));
  EXPECT_EQ(Pixel32(window->Screen(), 2, 2), 0xff445566u) << "painted when set";

  BBitmap dot(BRect(0, 0, 0, 0), B_CMAP8);
  Index8(dot, 0, 0) = 5;
  ASSERT_TRUE(window->Lock());
  view->DrawBitmap(&dot, BPoint(1, 1));
  window->Unlock();
  // Read before Show, so that the wait below cannot miss the first frame. A count taken afterwards
  // might already include it, and the loop would then wait for a frame that may not come.
  const uint64_t before = window->RequestedFrames();
  window->Show();
  while (window->RequestedFrames() == before) std::this_thread::yield();  // the views' first Draw
  // Another thread may be drawing once the window is shown, so the screen is read under the
  // window's lock.
  ASSERT_TRUE(window->Lock());
  // The dot was drawn before Show. If Show laid the backdrop again, (1, 1) would hold the
  // backdrop's colour, as (2, 2) does.
  EXPECT_EQ(Pixel32(window->Screen(), 1, 1), kSystemColorMap[5]) << "Show painted over a copy";
  EXPECT_EQ(Pixel32(window->Screen(), 2, 2), 0xff445566u);
  window->Unlock();
  delete window;
}

}  // namespace
