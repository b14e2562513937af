// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "kit/bitmap.h"
#include "kit/view.h"
#include "render/render.h"

// The frame of a view composed over its background: the renderer and its
// 8-bit surface, the 32-bit compose bitmap that holds the background with
// the scene laid over it, and the copy of the lattices' rectangles to a
// screen - a window's view, or a bitmap screen (view/bitmap_screen.h).
// Every pixel moves through the kit's DrawBitmap in the same modes, so the
// window, the files and the page show the same bytes.
//
// A frame: restore the background under every lattice's last rectangle and
// recompute the rectangle (Refresh), render, lay the surface over the
// compose bitmap inside every rectangle, index 255 left out (Compose), copy
// the rectangles to the screen (Copy).
class FrameComposerQF {
 public:
  // How much of the frame is made: all of it, or only the surface and the
  // lattices' rectangles (a run that writes the surface or the rectangles
  // and shows no picture reads no background and composes nothing).
  enum class Composition { kWhole, kSurfaceOnly };

  // A composer for a surface of width x height pixels. The background: a
  // 32-bit bitmap, copied into the compose bitmap from the top left; null,
  // or not a 32-bit bitmap, is the plain colour. One smaller than the
  // screen is repeated over a bitmap of the screen's size here, as the
  // window repeats it beneath its view: each frame then restores, under the
  // lattices' last rectangles, the backdrop the screen shows there.
  FrameComposerQF(int32_t width, int32_t height, std::unique_ptr<BBitmap> background, uint32_t plainColor,
                  Composition composition = Composition::kWhole);
  ~FrameComposerQF();
  FrameComposerQF(const FrameComposerQF&) = delete;
  FrameComposerQF& operator=(const FrameComposerQF&) = delete;

  // Refresh, render and compose, the compose bitmap's lock held and the
  // render bitmap's inside it around the render; false when a lock could
  // not be had.
  bool Draw();
  // The steps of Draw.
  void Refresh();
  void RenderSurface();
  void Compose();
  // The rectangles (or after CopyWholeNext the whole compose bitmap) copied
  // to the screen, under whatever lock the screen needs.
  void Copy(BView& screen);

  // The next frame restores the whole compose bitmap and copies it whole to
  // the screen (after a restart or a reload).
  void CopyWholeNext() { wholeCopy_ = true; }

  // A renderer on the composer's surface that is not drawn yet (a scene
  // loaded again), and the swap that draws it from the next frame on, made
  // under the compose bitmap's lock; the renderer drawn before goes. False,
  // keeping the renderer drawn now, when the lock could not be had.
  std::unique_ptr<RenderQF> NewRenderer() const;
  bool Adopt(std::unique_ptr<RenderQF>& renderer);

  // The scene is left to the end of the process when the composer goes: a
  // program that is quitting need not free a million triangles one by one
  // before it can end.
  void LeaveSceneAtExit() { leaveScene_ = true; }

  RenderQF& Renderer() { return *renderer_; }
  const RenderQF& Renderer() const { return *renderer_; }
  BBitmap& Surface() { return *renderBitmap_; }
  const BBitmap& Surface() const { return *renderBitmap_; }
  BBitmap& Composed() { return *composeBitmap_; }
  const BBitmap& Composed() const { return *composeBitmap_; }
  // What the screen shows beneath the copies: the background, repeated
  // over the screen when it is smaller.
  const BBitmap& Background() const { return *background_; }

 private:
  Composition composition_;
  std::unique_ptr<BBitmap> renderBitmap_;
  std::unique_ptr<BBitmap> composeBitmap_;
  std::unique_ptr<BBitmap> background_;
  RenderQF* renderer_;  // a child view of composeBitmap_, deleted before it
  bool wholeCopy_ = false;
  bool leaveScene_ = false;
};
