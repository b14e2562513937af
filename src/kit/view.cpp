// SPDX-License-Identifier: MIT
#include "kit/view.h"

#include <algorithm>

#include "kit/bitmap.h"
#include "kit/color_map.h"
#include "kit/draw_bitmap.h"
#include "kit/window.h"

namespace {

// What a view without a backdrop shows where nothing is drawn.
constexpr uint32_t kViewColor = PackRgb32(255, 255, 255);

}  // namespace

BView::BView(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags)
    : frame_(frame), name_(name != nullptr ? name : ""), resizingMode_(resizingMode), flags_(flags) {}

// Leaves its parent, so that neither keeps a pointer to a deleted view. The derived part is
// already gone here, so a DetachedFromWindow called from RemoveChild runs BView's own empty
// version.
BView::~BView() {
  if (bitmap_ != nullptr) bitmap_->RemoveChild(this);
  if (window_ != nullptr) window_->RemoveChild(this);
}

void BView::MessageReceived(BMessage*) {}
void BView::Draw(BRect) {}
void BView::AttachedToWindow() {}
void BView::DetachedFromWindow() {}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination) {
  if (bitmap == nullptr) return;
  const PixelRect from = PixelRect::From(source);
  // The offset is added before the edges are taken down to whole pixels: a frame at 10.5 and a
  // destination at 0.5 give pixel 11, where rounding each first would give 10.
  const PixelRect to = PixelRect::From(destination.OffsetByCopy(frame_.left, frame_.top));
  const PixelRect clip = PixelRect::From(frame_);
  if (bitmap_ != nullptr) {
    DrawBitmapRect(*bitmap, from, *bitmap_, to, clip, mode_);
  } else if (window_ != nullptr) {
    window_->DrawOnScreen(*bitmap, from, to, clip, mode_);
  }
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where) {
  if (bitmap == nullptr) return;
  const BRect source = bitmap->Bounds().OffsetToCopy(0, 0);
  DrawBitmap(bitmap, source, source.OffsetToCopy(where.x, where.y));
}

void BView::SetViewBitmap(const BBitmap* bitmap, BRect source, BRect destination, uint32_t,
                          uint32_t options) {
  viewBitmap_ = bitmap;
  viewSource_ = source;
  viewDestination_ = destination;
  viewOptions_ = options;
  // Comes after the fields are set, since the repaint reads them in PaintBackdrop. A view without
  // a window only stores them.
  if (window_ != nullptr) window_->RepaintBackdrop(this);
}

// The backdrop, clipped to the view and to clip (both in the screen's
// coordinates): the view bitmap once or tiled, the view colour elsewhere.
void BView::PaintBackdrop(BBitmap& screen, PixelRect clip) const {
  const PixelRect frame = PixelRect::From(frame_);
  const PixelRect area{std::max(frame.left, clip.left), std::max(frame.top, clip.top),
                       std::min(frame.right, clip.right), std::min(frame.bottom, clip.bottom)};
  if (area.IsEmpty()) return;
  if (viewBitmap_ == nullptr || !viewBitmap_->IsValid()) {
    FillRect32(screen, area, kViewColor);
    return;
  }
  const PixelRect from = PixelRect::From(viewSource_);
  const PixelRect to = PixelRect::From(viewDestination_.OffsetByCopy(frame_.left, frame_.top));
  if (from.IsEmpty() || to.IsEmpty()) {
    FillRect32(screen, area, kViewColor);
    return;
  }
  // The colour goes down first, so it shows wherever the single copy does not reach.
  if (viewOptions_ != B_TILE_BITMAP) {
    FillRect32(screen, area, kViewColor);
    DrawBitmapRect(*viewBitmap_, from, screen, to, area, B_OP_COPY);
    return;
  }
  // Tiles start on the grid through the destination's corner.
  const int32_t stepX = std::min(from.Width(), to.Width());
  // The smaller of the two sizes, so each tile is filled by the source and no gap is left. Both
  // rectangles are non-empty here, so a step is at least 1 and the divisions and loops below are
  // sound.
  const int32_t stepY = std::min(from.Height(), to.Height());
  // The last grid line at or left of the area. C++ keeps the sign of the dividend in %, hence the
  // second step: with area.left 0, to.left 5 and stepX 10, -5 becomes 5 and startX is -5, so the
  // next tile starts at 5.
  const int32_t startX = area.left - ((area.left - to.left) % stepX + stepX) % stepX;
  const int32_t startY = area.top - ((area.top - to.top) % stepY + stepY) % stepY;
  for (int32_t y = startY; y <= area.bottom; y += stepY) {
    for (int32_t x = startX; x <= area.right; x += stepX) {
      const PixelRect tile{x, y, x + stepX - 1, y + stepY - 1};
      // Tiles that stick out at the edges are cut by the clip to area.
      DrawBitmapRect(*viewBitmap_, from, screen, tile, area, B_OP_COPY);
    }
  }
}
