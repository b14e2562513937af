// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/bitmap.h"
#include "kit/looper.h"
#include "kit/rect.h"
#include "kit/view.h"

class PlatformDisplay;

enum window_type : uint32_t { B_TITLED_WINDOW = 1 };

inline constexpr uint32_t B_NOT_RESIZABLE = 0x00000002;
inline constexpr uint32_t B_NOT_ZOOMABLE = 0x00000040;
inline constexpr uint32_t B_CURRENT_WORKSPACE = 0;

// A window: a screen of 32-bit pixels the size of its frame (both edges
// included, so (100, 100, 580, 460) is 481 x 361), the views drawn on it, and
// its own thread from Show on, which runs the hooks: QuitRequested, the
// views' Draw, MessageReceived and DetachedFromWindow.
//
// Closing: on B_QUIT_REQUESTED that QuitRequested allows, or on Quit, the
// window's thread closes the window's lock (every Lock from another thread
// now fails, waiting ones included), detaches its views and ends. The
// application deletes the window, and with it its views, when it quits.
//
// Pace: drawing into the screen (a view's DrawBitmap) first waits until the
// display has shown what was drawn under the window's lock before; the
// outermost Unlock after drawing asks the display to show it. So a thread
// that draws once per lock draws once per displayed frame. The thread that
// drew last waits for its frame before it takes the lock again, not while
// it holds it, so that the window's own thread is never kept from its
// hooks by a wait for the display. The wait gives up when the window
// closes or the application quits.
class BWindow : public BLooper {
 public:
  BWindow(BRect frame, const char* title, window_type type, uint32_t flags,
          uint32_t workspace = B_CURRENT_WORKSPACE);
  ~BWindow() override;

  // Adds a view (the window owns it from now on) and runs its
  // AttachedToWindow on the calling thread. The sibling is ignored: views
  // stand in the order they were added.
  void AddChild(BView* view, BView* sibling = nullptr);
  // Runs the view's DetachedFromWindow and gives it back to the caller.
  bool RemoveChild(BView* view);
  int32_t CountChildren() const { return static_cast<int32_t>(children_.size()); }
  BView* ChildAt(int32_t index) const;

  // Shows the window (on the application's thread), starts its thread and
  // has it draw the views. Only the first call does anything.
  void Show();
  // Closes the window without asking QuitRequested.
  void Quit();

  bool Lock() override;
  void Unlock() override;

  // B_OK while the window works: B_ERROR when the display could not open
  // it, its thread or a view's could not start; InitError then says what
  // failed and why.
  status_t InitCheck() const;
  std::string InitError() const;

  // Paints every view's backdrop and runs its Draw, on the calling thread.
  // The window does it itself only where it must: a view's backdrop is
  // painted when it is set, and Show runs the views' Draw; what is drawn on
  // the screen stays there, so copies made before the window is shown are
  // not painted over.
  void Redraw();

  bool IsClosed() const { return Locker().IsClosed(); }
  BRect Frame() const { return frame_; }
  uint32_t Flags() const { return flags_; }

  // The title, from any thread.
  std::string Title() const;
  void SetTitle(const char* title);

  // The window is shown at scale times its frame's size, its pixels as
  // squares; its screen, its views and their input stay in the frame's
  // pixels. The display picks the first scale (DefaultWindowScale); a window
  // that is not B_NOT_RESIZABLE can be resized by the user, and the display
  // then shows the screen at the largest whole scale that fits, centred.
  void SetScale(int scale);

  // Fills the desktop with the window, the screen shown at the largest
  // whole scale that fits, centred on black; false goes back to the window.
  void SetFullScreen(bool fullScreen);
  bool IsFullScreen() const;

  // Text the display shows over the window's picture (the keys, say), or
  // nothing when empty. It is drawn on the way to the desktop and never
  // into the screen, so the screen's pixels stay the view's.
  void SetOverlay(const std::string& text);
  std::string Overlay() const;

  // What the window shows. Read it under the window's lock, or under
  // ScreenMutex while others may draw.
  const BBitmap& Screen() const { return screen_; }
  std::mutex& ScreenMutex() { return screenMutex_; }

  // For the display: frames asked for and shown so far; the display tells
  // that it has shown every frame up to `shown`. StopPacing ends the waits
  // for good (the application is quitting).
  uint64_t RequestedFrames();
  uint64_t PresentedFrames();
  void FramePresented(uint64_t shown);
  void StopPacing();
  // The parts of the screen drawn since the display last took them, at
  // most kDamageRects rectangles inside the screen (touching ones merged),
  // and from then on none. Under ScreenMutex.
  static constexpr int kDamageRects = 8;
  int TakeDamage(PixelRect (&rects)[kDamageRects]);
  // For the display and the views: the window cannot work (the display
  // could not open it, a view's thread could not start); what failed and
  // why, in a few words. The first failure is the one kept.
  void InitFailed(const std::string& why);
  void* displayData = nullptr;

  // For the application: waits until the window's thread has ended.
  void WaitForThread();

 private:
  friend class BView;

  static int32_t ThreadEntry(void* data);
  void Loop();
  void Close();
  void DrawViews();
  void RepaintBackdrop(const BView* view);
  void DrawOnScreen(const BBitmap& bitmap, PixelRect from, PixelRect to, PixelRect clip, drawing_mode mode);
  void WaitForFrame();
  void AddDamage(PixelRect rect);

  BRect frame_;
  // The title, the overlay, full screen and the failure: what threads other
  // than the window's read.
  mutable std::mutex stateMutex_;
  std::string title_;
  std::string overlay_;
  bool fullScreen_ = false;
  std::string initError_;
  window_type type_;
  uint32_t flags_;
  PlatformDisplay* display_;
  BBitmap screen_;
  std::mutex screenMutex_;
  PixelRect damage_[kDamageRects];
  int damageCount_ = 0;
  std::vector<BView*> children_;
  thread_id thread_ = -1;
  bool shown_ = false;
  bool closeDone_ = false;
  bool screenDrawn_ = false;  // by the lock's holder, since it last locked

  std::mutex frameMutex_;
  std::condition_variable frameShown_;
  uint64_t requested_ = 0;
  uint64_t presented_ = 0;
  bool paced_ = true;
  std::thread::id lastDrawer_;  // the thread whose frame requested_ counts last
};
