// SPDX-License-Identifier: MIT
#pragma once

#include "kit/bitmap.h"
#include "kit/rect.h"
#include "kit/view.h"

// All pixel copies between bitmaps go through here.
//
// Draws the source rectangle of `source` (its coordinates) at the rectangle
// `destination` of `target` (the target's coordinates), clipped to both
// bitmaps and to `clip` (in the target's coordinates). Returns the part of
// the target that was written, empty when nothing was.
PixelRect DrawBitmapRect(const BBitmap& source, PixelRect from, BBitmap& target, PixelRect to, PixelRect clip,
                         drawing_mode mode);

// Fills a rectangle of a 32-bit target (clipped to it) with one pixel value.
void FillRect32(BBitmap& target, PixelRect rect, uint32_t pixel);

// Copies the pixels two 32-bit bitmaps both hold, row by row from their
// top left corners; nothing when either is not 32-bit.
void CopyPixels(const BBitmap& from, BBitmap& to);

// Repeats the whole of `source` over the whole of `target`, from their left
// top corners, as a tiled backdrop repeats it over a view.
void TileBitmap(const BBitmap& source, BBitmap& target);
