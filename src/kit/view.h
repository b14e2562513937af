// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "kit/message.h"
#include "kit/rect.h"

class BBitmap;
class BWindow;

inline constexpr uint32_t B_FOLLOW_NONE = 0;
inline constexpr uint32_t B_FOLLOW_LEFT = 0x0202;
inline constexpr uint32_t B_FOLLOW_TOP = 0x1010;
inline constexpr uint32_t B_FOLLOW_TOP_LEFT = B_FOLLOW_TOP | B_FOLLOW_LEFT;

inline constexpr uint32_t B_WILL_DRAW = 0x20000000;
inline constexpr uint32_t B_PULSE_NEEDED = 0x04000000;

inline constexpr uint32_t B_TILE_BITMAP = 3;

enum drawing_mode : uint32_t { B_OP_COPY = 0, B_OP_OVER = 1 };

// A view: a named rectangle that draws and takes messages. Its frame is in
// its parent's coordinates; its own coordinates start at (0, 0) at the
// frame's left top corner.
//
// A view draws where it is attached: into an off-screen bitmap that it is a
// child of, or into its window's screen. Drawing into a window's screen waits
// for the screen to show what was drawn into it before (see BWindow), so that
// drawing goes at the pace of the display.
class BView {
 public:
  BView(BRect frame, const char* name, uint32_t resizingMode, uint32_t flags);
  virtual ~BView();
  BView(const BView&) = delete;
  BView& operator=(const BView&) = delete;

  // Hooks. AttachedToWindow runs inside BWindow::AddChild on the thread that
  // adds the view; the others run on the window's thread.
  virtual void MessageReceived(BMessage* message);
  virtual void Draw(BRect updateRect);
  virtual void AttachedToWindow();
  virtual void DetachedFromWindow();

  BWindow* Window() const { return window_; }
  // Drawing is done when the call returns, so Sync has nothing to wait for.
  void Sync() const {}

  void SetDrawingMode(drawing_mode mode) { mode_ = mode; }
  drawing_mode DrawingMode() const { return mode_; }

  // Copies the source rectangle of bitmap (in its own coordinates) to the
  // destination rectangle (in this view's), converting the colour space:
  // 8-bit pixels go through the system colour map, and under B_OP_OVER
  // 8-bit pixels of the transparent index are skipped. Both rectangles are
  // clipped to both bitmaps and to this view, so nothing outside them is
  // read or written. Rectangles of unequal size draw the top left part the
  // two have in common; nothing is scaled.
  void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
  // The whole bitmap with its left top corner at where.
  void DrawBitmap(const BBitmap* bitmap, BPoint where);

  // The backdrop that the window paints beneath the view whenever it redraws
  // it (and at once, in a window): the source rectangle of bitmap at the
  // destination, repeated over the whole view with B_TILE_BITMAP. The bitmap
  // is not owned and must outlive the view or be cleared.
  void SetViewBitmap(const BBitmap* bitmap, BRect source, BRect destination,
                     uint32_t follow = B_FOLLOW_TOP_LEFT, uint32_t options = B_TILE_BITMAP);
  void ClearViewBitmap() { viewBitmap_ = nullptr; }
  const BBitmap* ViewBitmap() const { return viewBitmap_; }

  BRect Frame() const { return frame_; }
  BRect Bounds() const { return frame_.OffsetToCopy(0, 0); }
  const char* Name() const { return name_.c_str(); }
  uint32_t Flags() const { return flags_; }
  uint32_t ResizingMode() const { return resizingMode_; }

 private:
  friend class BBitmap;
  friend class BWindow;

  void PaintBackdrop(BBitmap& screen, PixelRect clip) const;

  BRect frame_;
  std::string name_;
  uint32_t resizingMode_;
  uint32_t flags_;
  drawing_mode mode_ = B_OP_COPY;
  BWindow* window_ = nullptr;
  BBitmap* bitmap_ = nullptr;
  const BBitmap* viewBitmap_ = nullptr;
  BRect viewSource_;
  BRect viewDestination_;
  uint32_t viewOptions_ = 0;
};
