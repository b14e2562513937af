// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "kit/bitmap.h"
#include "kit/view.h"
#include "render/render.h"

// The animated view's turn on bitmaps alone, for a front end that shows the
// frames itself (the page in web/): the renderer and its 8-bit surface, the
// 32-bit compose bitmap that holds the background with the scene laid over
// it, and a 32-bit screen that takes the rectangles' copies as the window's
// screen does. Every pixel moves through the kit's DrawBitmap in the modes
// the view uses, so after the same turns the screen holds the bytes that the
// window shows over the same width and height.
//
// A frame: restore the background under every lattice's last rectangle and
// recompute the rectangle, render, lay the surface over the compose bitmap
// inside every rectangle (index 255 left out), copy the rectangles to the
// screen. Turning a lattice before the frame is the caller's.
class FrameComposerQF {
 public:
  // The background: a 32-bit bitmap, copied into the compose bitmap from the
  // top left (as the view copies it) and painted over the screen tiled from
  // the top left (as the window paints the view's backdrop). Null, or not a
  // 32-bit bitmap: the plain colour, kPlainBackground.
  FrameComposerQF(int32_t width, int32_t height, std::unique_ptr<BBitmap> background);
  ~FrameComposerQF();
  FrameComposerQF(const FrameComposerQF&) = delete;
  FrameComposerQF& operator=(const FrameComposerQF&) = delete;

  // The colour a background that cannot be had is painted in.
  static uint32_t PlainBackground();

  // Steps 2 to 5 of a turn, in order.
  void Frame();
  void Refresh();
  void Compose();
  void Copy();

  // The screen painted from the background again, as when the window
  // repaints the view's backdrop: the copies made so far are gone.
  void PaintScreen();

  // The next frame restores the whole compose bitmap and copies it whole to
  // the screen, as the view does after a restart or a reload.
  void CopyWholeNext() { wholeCopy_ = true; }

  // A renderer on the composer's surface that is not drawn yet (a scene
  // loaded again), and the swap that draws it from the next frame on; the
  // renderer drawn before goes.
  std::unique_ptr<RenderQF> NewRenderer() const;
  void Adopt(std::unique_ptr<RenderQF> renderer);

  RenderQF& Renderer() { return *renderer_; }
  const BBitmap& Surface() const { return *renderBitmap_; }
  const BBitmap& Screen() const { return *screen_; }

 private:
  std::unique_ptr<BBitmap> renderBitmap_;
  std::unique_ptr<BBitmap> composeBitmap_;
  std::unique_ptr<BBitmap> background_;
  std::unique_ptr<BBitmap> screen_;
  RenderQF* renderer_;  // a child view of composeBitmap_, deleted before it
  BView* screenView_;   // a child view of screen_, which deletes it
  bool wholeCopy_ = false;
};
