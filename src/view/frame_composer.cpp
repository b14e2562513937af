// SPDX-License-Identifier: MIT
#include "view/frame_composer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kit/draw_bitmap.h"
#include "view/startup.h"

namespace {

constexpr const char* kRendererName = "RenderQF";

BRect RectOf(const LatticeQF& lattice) {
  return {static_cast<float>(lattice.left), static_cast<float>(lattice.top),
          static_cast<float>(lattice.right), static_cast<float>(lattice.bottom)};
}

}  // namespace

FrameComposerQF::FrameComposerQF(int32_t width, int32_t height, std::unique_ptr<BBitmap> background,
                                 uint32_t plainColor, Composition composition)
    : composition_(composition), background_(std::move(background)) {
  const BRect r(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1));
  renderBitmap_ = std::make_unique<BBitmap>(r, B_CMAP8, true, true);
  composeBitmap_ = std::make_unique<BBitmap>(r, B_RGB32, true, true);
  renderer_ = new RenderQF(r, kRendererName, renderBitmap_.get());
  // As a child of the compose bitmap, the renderer draws its DrawBitmap calls there, while it is
  // given the 8-bit bitmap as its surface.
  composeBitmap_->AddChild(renderer_);

  // A missing, invalid or differently coloured background is replaced here, so the later steps can
  // count on 32-bit pixels.
  if (background_ == nullptr || !background_->IsValid() || background_->ColorSpace() != B_RGB32) {
    background_ = std::make_unique<BBitmap>(r, B_RGB32);
    FillRect32(*background_, {0, 0, width - 1, height - 1}, plainColor);
  }
  // The screen is the view's frame: one pixel wider and taller than the
  // surface, as the view's frame is in the window.
  if (background_->PixelWidth() < width || background_->PixelHeight() < height) {
    auto tiled = std::make_unique<BBitmap>(BRect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                                           B_RGB32);
    TileBitmap(*background_, *tiled);
    background_ = std::move(tiled);
  }
  CopyPixels(*background_, *composeBitmap_);
}

FrameComposerQF::~FrameComposerQF() {
  // A bitmap deletes the views still attached to it. Detaching first leaves the choice to
  // leaveScene_, and when that is set nothing deletes the renderer.
  composeBitmap_->RemoveChild(renderer_);
  if (!leaveScene_) delete renderer_;
}

bool FrameComposerQF::Draw() {
  if (!composeBitmap_->Lock()) return false;
  Refresh();
  // Without this lock the render is skipped, but Compose still runs, with the surface as it was
  // left, and the caller gets false.
  const bool rendered = renderBitmap_->Lock();
  if (rendered) {
    RenderSurface();
    renderBitmap_->Unlock();
  }
  Compose();
  composeBitmap_->Unlock();
  return rendered;
}

void FrameComposerQF::Refresh() {
  if (composition_ == Composition::kSurfaceOnly) {
    startup::BoundLattices(*renderer_);
    return;
  }
  renderer_->SetDrawingMode(B_OP_COPY);
  // The flag stays set here: Copy clears it, so the whole restore and the whole copy to the screen
  // go together.
  if (wholeCopy_) CopyPixels(*background_, *composeBitmap_);
  for (::Frame<LatticeQF>* node = renderer_->lattices; node != nullptr; node = node->Next()) {
    // The old rectangle must be restored before Bounds overwrites it, or what was laid there last
    // time would stay in the compose bitmap.
    const BRect rect = RectOf(*node->item);
    renderer_->DrawBitmap(background_.get(), rect, rect);
    node->item->Bounds();
  }
}

void FrameComposerQF::RenderSurface() {
  renderer_->Render();
  renderer_->Sync();
}

// Uses the rectangles Refresh has just set, and the next Refresh restores the same ones, so all
// that is laid down here is also taken away. B_OP_OVER leaves the background showing where the
// surface is transparent.
void FrameComposerQF::Compose() {
  if (composition_ == Composition::kSurfaceOnly) return;
  renderer_->SetDrawingMode(B_OP_OVER);
  for (::Frame<LatticeQF>* node = renderer_->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    renderer_->DrawBitmap(renderBitmap_.get(), rect, rect);
  }
}

void FrameComposerQF::Copy(BView& screen) {
  screen.SetDrawingMode(B_OP_COPY);
  if (wholeCopy_) {
    wholeCopy_ = false;
    screen.DrawBitmap(composeBitmap_.get(), BPoint(0, 0));
    return;
  }
  for (::Frame<LatticeQF>* node = renderer_->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    screen.DrawBitmap(composeBitmap_.get(), rect, rect);
  }
}

// Shares the surface but is attached to no bitmap, so the caller owns the renderer until Adopt
// takes it.
std::unique_ptr<RenderQF> FrameComposerQF::NewRenderer() const {
  return std::make_unique<RenderQF>(renderBitmap_->Bounds(), kRendererName, renderBitmap_.get());
}

// The argument must hold a renderer, since the old one is deleted and Renderer() dereferences the
// new one. Ownership moves only once the lock is held: on false the caller still has its renderer.
// The old lattices' rectangles go with the old scene, so CopyWholeNext is needed to clear its
// picture.
bool FrameComposerQF::Adopt(std::unique_ptr<RenderQF>& renderer) {
  if (!composeBitmap_->Lock()) return false;
  composeBitmap_->RemoveChild(renderer_);
  delete renderer_;
  renderer_ = renderer.release();
  composeBitmap_->AddChild(renderer_);
  composeBitmap_->Unlock();
  return true;
}
