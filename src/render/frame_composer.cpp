// SPDX-License-Identifier: MIT
#include "render/frame_composer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kit/color_map.h"
#include "kit/draw_bitmap.h"

namespace {

// Builds each frame off screen in three bitmaps: the renderer's 8-bit picture is laid over the
// background in composeBitmap_, and the result is copied to screen_. To save work, the steps touch
// only the lattices' rectangles, except while wholeCopy_ is set, when the background and the
// finished frame are copied whole. The constructor brings the background to a 32-bit bitmap that
// covers the frame, and the other methods rely on that.
BRect RectOf(const LatticeQF& lattice) {
  return {static_cast<float>(lattice.left), static_cast<float>(lattice.top),
          static_cast<float>(lattice.right), static_cast<float>(lattice.bottom)};
}

// Copies the pixels both 32-bit bitmaps hold, row by row from the top left.
void CopyPixels(const BBitmap& from, BBitmap& to) {
  // The smaller of the two sizes keeps the copy inside both bitmaps, whose strides may differ.
  const int32_t rows = std::min(from.PixelHeight(), to.PixelHeight());
  const auto bytes = static_cast<size_t>(std::min(from.BytesPerRow(), to.BytesPerRow()));
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(to.Bits()) + static_cast<size_t>(y) * to.BytesPerRow(),
                static_cast<const uint8_t*>(from.Bits()) + static_cast<size_t>(y) * from.BytesPerRow(),
                bytes);
  }
}

}  // namespace

uint32_t FrameComposerQF::PlainBackground() {
  return PackRgb32(51, 51, 102);
}

FrameComposerQF::FrameComposerQF(int32_t width, int32_t height, std::unique_ptr<BBitmap> background)
    : background_(std::move(background)) {
  // A BRect includes its right and bottom edges, so a width of 320 runs from 0 to 319.
  const BRect r(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1));
  renderBitmap_ = std::make_unique<BBitmap>(r, B_CMAP8, true, true);
  composeBitmap_ = std::make_unique<BBitmap>(r, B_RGB32, true, true);
  screen_ = std::make_unique<BBitmap>(r, B_RGB32, true, true);
  renderer_ = new RenderQF(r, "RenderQF", renderBitmap_.get());
  // As a child of composeBitmap_, the renderer draws there with DrawBitmap, though the bitmap it
  // was given is renderBitmap_.
  composeBitmap_->AddChild(renderer_);
  // The window's view: its frame is one pixel wider and taller than the
  // bitmaps, as the view's frame is in the window.
  screenView_ = new BView(BRect(0, 0, static_cast<float>(width), static_cast<float>(height)), "screen",
                          B_FOLLOW_NONE, B_WILL_DRAW);
  screen_->AddChild(screenView_);

  if (background_ == nullptr || !background_->IsValid() || background_->ColorSpace() != B_RGB32) {
    background_ = std::make_unique<BBitmap>(r, B_RGB32);
    FillRect32(*background_, {0, 0, width - 1, height - 1}, PlainBackground());
  }
  // An image smaller than the frame is repeated over it, as the screen
  // repeats it: each frame then restores, under the lattices' last
  // rectangles, the backdrop the screen shows there.
  if (background_->PixelWidth() < width || background_->PixelHeight() < height) {
    auto tiled = std::make_unique<BBitmap>(r, B_RGB32);
    TileBitmap(*background_, *tiled);
    background_ = std::move(tiled);
  }
  // Refresh may restore rectangles only, so the whole backdrop has to be there from the start.
  CopyPixels(*background_, *composeBitmap_);
  PaintScreen();
}

FrameComposerQF::~FrameComposerQF() {
  // Detached first, so that composeBitmap_ does not keep a deleted view.
  composeBitmap_->RemoveChild(renderer_);
  delete renderer_;
}

void FrameComposerQF::PaintScreen() {
  // Moved to the origin, so that each step's offset is the tile's place on the screen. A
  // background that covers the screen takes one step.
  const BRect source = background_->Bounds().OffsetToCopy(0, 0);
  const int32_t stepX = background_->PixelWidth();
  const int32_t stepY = background_->PixelHeight();
  screenView_->SetDrawingMode(B_OP_COPY);
  for (int32_t y = 0; y < screen_->PixelHeight(); y += stepY) {
    for (int32_t x = 0; x < screen_->PixelWidth(); x += stepX) {
      screenView_->DrawBitmap(background_.get(), source,
                              source.OffsetToCopy(static_cast<float>(x), static_cast<float>(y)));
    }
  }
}

// The order matters: Refresh has to remove the last picture before Compose draws the new one over
// it, and Copy comes last because it shows composeBitmap_ and clears the wholeCopy_ that Refresh
// reads.
void FrameComposerQF::Frame() {
  Refresh();
  renderer_->Render();
  renderer_->Sync();
  Compose();
  Copy();
}

// The caller owns the new renderer, which shares renderBitmap_ and is attached to nothing until
// Adopt.
std::unique_ptr<RenderQF> FrameComposerQF::NewRenderer() const {
  return std::make_unique<RenderQF>(renderBitmap_->Bounds(), "RenderQF", renderBitmap_.get());
}

// Takes ownership and deletes the old renderer, so pointers to that one end here. The new one must
// not be null, as the next frame uses it unchecked.
void FrameComposerQF::Adopt(std::unique_ptr<RenderQF> renderer) {
  composeBitmap_->RemoveChild(renderer_);
  delete renderer_;
  renderer_ = renderer.release();
  composeBitmap_->AddChild(renderer_);
}

void FrameComposerQF::Refresh() {
  renderer_->SetDrawingMode(B_OP_COPY);
  if (wholeCopy_) CopyPixels(*background_, *composeBitmap_);
  // The leading :: is needed because the method Frame hides the template of that name.
  for (::Frame<LatticeQF>* node = renderer_->lattices; node != nullptr; node = node->Next()) {
    // Taken before Bounds is called, so the area restored is the one the lattice held until now.
    const BRect rect = RectOf(*node->item);
    renderer_->DrawBitmap(background_.get(), rect, rect);
    node->item->Bounds();
  }
}

void FrameComposerQF::Compose() {
  // B_OP_OVER leaves out transparent source pixels, so the background stays visible around what
  // was rendered.
  renderer_->SetDrawingMode(B_OP_OVER);
  for (::Frame<LatticeQF>* node = renderer_->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    renderer_->DrawBitmap(renderBitmap_.get(), rect, rect);
  }
}

void FrameComposerQF::Copy() {
  screenView_->SetDrawingMode(B_OP_COPY);
  if (wholeCopy_) {
    wholeCopy_ = false;
    screenView_->DrawBitmap(composeBitmap_.get(), BPoint(0, 0));
    return;
  }
  for (::Frame<LatticeQF>* node = renderer_->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    screenView_->DrawBitmap(composeBitmap_.get(), rect, rect);
  }
}
