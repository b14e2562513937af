// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "kit/bitmap.h"
#include "kit/view.h"

// A screen in memory for a front end that shows the frames itself (the
// page, the benchmarks): a 32-bit bitmap that takes the rectangles' copies
// through a view, as a window's screen takes them through the window's
// view, and that is painted from the background as the window paints the
// view's backdrop.
class BitmapScreenQF {
 public:
  // A screen of the picture's size, width x height: as a window's, a pixel
  // wider and taller than the surface.
  BitmapScreenQF(int32_t width, int32_t height);

  // The background repeated over the whole screen from the top left: the
  // copies made so far are gone.
  void Paint(const BBitmap& background);

  // The view the copies are drawn through.
  BView& View() { return *view_; }
  const BBitmap& Pixels() const { return *bitmap_; }

 private:
  std::unique_ptr<BBitmap> bitmap_;
  BView* view_;  // a child of bitmap_, which deletes it
};
