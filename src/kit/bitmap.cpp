// SPDX-License-Identifier: MIT
#include "kit/bitmap.h"

#include <algorithm>
#include <cstddef>

#include "kit/view.h"

// Gives an off-screen bitmap its zeroed pixel memory and keeps track of the views attached to it.
// Bounds or a colour space that the constructor rejects leave every size at 0, which is what
// IsValid tests. children_ and a view's bitmap_ change together, so the two sides of an attachment
// agree.
BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
    : bounds_(bounds), space_(space), acceptsViews_(acceptsViews) {
  const PixelRect pixels = PixelRect::From(bounds);
  const int32_t bytesPerPixel = space == B_RGB32 ? 4 : space == B_CMAP8 ? 1 : 0;
  if (bytesPerPixel == 0 || pixels.IsEmpty() || pixels.Width() > kMaxSide || pixels.Height() > kMaxSide) {
    return;
  }
  width_ = pixels.Width();
  height_ = pixels.Height();
  bytesPerRow_ = width_ * bytesPerPixel;
  // Rounds up to whole words: 5 x 1 pixels of B_CMAP8 take (5 + 3) / 4 = 2.
  const size_t words = (static_cast<size_t>(bytesPerRow_) * static_cast<size_t>(height_) + 3) / 4;
  words_ = std::make_unique<uint32_t[]>(words);  // value-initialised: all 0
}

BBitmap::~BBitmap() {
  while (!children_.empty()) {
    BView* view = children_.back();
    RemoveChild(view);
    delete view;
  }
}

void BBitmap::AddChild(BView* view) {
  if (view == nullptr || !acceptsViews_) return;
  if (view->bitmap_ != nullptr) view->bitmap_->RemoveChild(view);
  children_.push_back(view);
  view->bitmap_ = this;
}

bool BBitmap::RemoveChild(BView* view) {
  auto found = std::find(children_.begin(), children_.end(), view);
  if (found == children_.end()) return false;
  children_.erase(found);
  view->bitmap_ = nullptr;
  return true;
}
