// SPDX-License-Identifier: MIT
#include "kit/window.h"

#include <algorithm>
#include <chrono>

#include "kit/application.h"
#include "kit/display.h"
#include "kit/draw_bitmap.h"

namespace {

// Messages the window sends itself.
constexpr uint32_t kQuitWindow = 0x5f515557;  // '_QUW': close without asking
constexpr uint32_t kUpdate = 0x5f555044;      // '_UPD': run the views' Draw

// A frame that the display does not show within this time is not waited
// for any longer (a display that stopped presenting cannot hold a drawer).
constexpr auto kFrameWaitLimit = std::chrono::milliseconds(250);

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32_t flags, uint32_t)
    : BLooper(title),
      frame_(frame),
      title_(title != nullptr ? title : ""),
      type_(type),
      flags_(flags),
      display_(be_app != nullptr ? be_app->Display() : nullptr),
      screen_(frame.OffsetToCopy(0, 0), B_RGB32) {
  if (be_app != nullptr) be_app->AddWindow(this);
  if (display_ != nullptr) display_->OpenWindow(this);
}

BWindow::~BWindow() {
  if (thread_ >= 0 && find_thread(nullptr) != thread_) {
    Quit();
    WaitForThread();
  }
  if (!closeDone_) {
    // Never shown, or its thread never ran the close: close it here.
    BWindow::Lock();
    Close();
    BWindow::Unlock();
  }
  while (!children_.empty()) {
    BView* view = children_.back();
    children_.pop_back();
    view->window_ = nullptr;
    delete view;
  }
  if (display_ != nullptr) display_->DestroyWindow(this);
  if (be_app != nullptr) be_app->RemoveWindow(this);
}

void BWindow::AddChild(BView* view, BView*) {
  if (view == nullptr || view->window_ != nullptr) return;
  if (view->bitmap_ != nullptr) view->bitmap_->RemoveChild(view);
  children_.push_back(view);
  view->window_ = this;
  view->AttachedToWindow();
}

bool BWindow::RemoveChild(BView* view) {
  auto found = std::find(children_.begin(), children_.end(), view);
  if (found == children_.end()) return false;
  if (!closeDone_) view->DetachedFromWindow();
  children_.erase(std::find(children_.begin(), children_.end(), view));
  view->window_ = nullptr;
  return true;
}

BView* BWindow::ChildAt(int32_t index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void BWindow::Show() {
  if (shown_ || IsClosed()) return;
  shown_ = true;
  if (display_ != nullptr) display_->ShowWindow(this);
  PostMessage(kUpdate);
  thread_ = spawn_thread(ThreadEntry, Title().c_str(), B_DISPLAY_PRIORITY, this);
  resume_thread(thread_);
}

std::string BWindow::Title() const {
  const std::lock_guard<std::mutex> lock(titleMutex_);
  return title_;
}

void BWindow::SetTitle(const char* title) {
  {
    const std::lock_guard<std::mutex> lock(titleMutex_);
    title_ = title != nullptr ? title : "";
  }
  if (display_ != nullptr) display_->RetitleWindow(this);
}

void BWindow::SetScale(int scale) {
  if (display_ != nullptr && scale >= 1) display_->SetWindowScale(this, scale);
}

void BWindow::Quit() {
  PostMessage(kQuitWindow);
}

int32_t BWindow::ThreadEntry(void* data) {
  static_cast<BWindow*>(data)->Loop();
  return 0;
}

void BWindow::Loop() {
  for (;;) {
    BMessage message;
    NextMessage(&message, -1);
    if (!Lock()) return;
    switch (message.what) {
      case kQuitWindow:
        Close();
        Unlock();
        return;
      case B_QUIT_REQUESTED:
        if (QuitRequested()) {
          Close();
          Unlock();
          return;
        }
        break;
      case kUpdate:
        DrawViews();
        break;
      default:
        MessageReceived(&message);
        break;
    }
    Unlock();
  }
}

// On the thread that holds the lock.
void BWindow::Close() {
  if (closeDone_) return;
  Locker().Close();
  StopPacing();
  for (BView* view : children_) view->DetachedFromWindow();
  closeDone_ = true;
  if (display_ != nullptr && shown_) display_->HideWindow(this);
}

void BWindow::Unlock() {
  if (screenDrawn_ && CountLocks() == 1) {
    screenDrawn_ = false;
    {
      std::lock_guard<std::mutex> lock(frameMutex_);
      ++requested_;
    }
    if (display_ != nullptr) {
      display_->RequestPresent(this);
    } else {
      FramePresented(RequestedFrames());
    }
  }
  BLooper::Unlock();
}

void BWindow::Redraw() {
  if (!Lock()) return;
  if (!screenDrawn_) WaitForFrame();
  {
    std::lock_guard<std::mutex> lock(screenMutex_);
    const PixelRect all{0, 0, screen_.PixelWidth() - 1, screen_.PixelHeight() - 1};
    for (const BView* view : children_) view->PaintBackdrop(screen_, all);
  }
  screenDrawn_ = true;
  for (BView* view : children_) view->Draw(view->Bounds());
  Unlock();
}

void BWindow::RepaintBackdrop(const BView* view) {
  if (!Lock()) return;
  if (!screenDrawn_) WaitForFrame();
  {
    std::lock_guard<std::mutex> lock(screenMutex_);
    view->PaintBackdrop(screen_, {0, 0, screen_.PixelWidth() - 1, screen_.PixelHeight() - 1});
  }
  screenDrawn_ = true;
  Unlock();
}

void BWindow::DrawViews() {
  if (!screenDrawn_) WaitForFrame();
  screenDrawn_ = true;  // the first frame is shown even when no view draws
  for (BView* view : children_) view->Draw(view->Bounds());
}

void BWindow::DrawOnScreen(const BBitmap& bitmap, PixelRect from, PixelRect to, PixelRect clip,
                           drawing_mode mode) {
  if (!screenDrawn_) WaitForFrame();
  screenDrawn_ = true;
  std::lock_guard<std::mutex> lock(screenMutex_);
  DrawBitmapRect(bitmap, from, screen_, to, clip, mode);
}

void BWindow::WaitForFrame() {
  std::unique_lock<std::mutex> lock(frameMutex_);
  frameShown_.wait_for(lock, kFrameWaitLimit, [this] { return presented_ >= requested_ || !paced_; });
}

uint64_t BWindow::RequestedFrames() {
  std::lock_guard<std::mutex> lock(frameMutex_);
  return requested_;
}

uint64_t BWindow::PresentedFrames() {
  std::lock_guard<std::mutex> lock(frameMutex_);
  return presented_;
}

void BWindow::FramePresented(uint64_t shown) {
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    presented_ = std::max(presented_, shown);
  }
  frameShown_.notify_all();
}

void BWindow::StopPacing() {
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    paced_ = false;
  }
  frameShown_.notify_all();
}

void BWindow::WaitForThread() {
  if (thread_ < 0) return;
  wait_for_thread(thread_, nullptr);
  thread_ = -1;
}
