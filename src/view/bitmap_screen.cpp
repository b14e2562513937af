// SPDX-License-Identifier: MIT
#include "view/bitmap_screen.h"

// Builds a bitmap that views can draw into and fills it with repeated copies of a background. The
// bitmap is made first because its view takes its bounds, and it owns the view once attached.
// BRect edges are inclusive, hence the width - 1.
BitmapScreenQF::BitmapScreenQF(int32_t width, int32_t height)
    : bitmap_(std::make_unique<BBitmap>(
          BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_RGB32, true, true)),
      // The window's view, which covers the whole screen.
      view_(new BView(bitmap_->Bounds(), "screen", B_FOLLOW_NONE, B_WILL_DRAW)) {
  bitmap_->AddChild(view_);
}

void BitmapScreenQF::Paint(const BBitmap& background) {
  const BRect source = background.Bounds().OffsetToCopy(0, 0);
  const int32_t stepX = background.PixelWidth();
  const int32_t stepY = background.PixelHeight();
  view_->SetDrawingMode(B_OP_COPY);
  // The background's width and height must be above 0 for the loops to advance. A tile 100 wide on
  // a screen 256 wide starts at 0, 100 and 200, and the view clips the last one.
  for (int32_t y = 0; y < bitmap_->PixelHeight(); y += stepY) {
    for (int32_t x = 0; x < bitmap_->PixelWidth(); x += stepX) {
      view_->DrawBitmap(&background, source,
                        source.OffsetToCopy(static_cast<float>(x), static_cast<float>(y)));
    }
  }
}
