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

// Edges are inclusive, so the + 1 makes direct neighbours count as touching: columns 0 to 4 and 5
// to 9 join, as 5 <= 4 + 1. Corners that meet diagonally count too.
bool Touching(const PixelRect& a, const PixelRect& b) {
  return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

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
  // From another thread, the window's own thread is asked to close and is joined before anything
  // is torn down. On the window's own thread this is skipped, as it cannot wait for itself.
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
    // Cleared before the delete, or the view's destructor would call back into RemoveChild.
    view->window_ = nullptr;
    delete view;
  }
  if (display_ != nullptr) display_->DestroyWindow(this);
  if (be_app != nullptr) be_app->RemoveWindow(this);
}

// From here the window owns the view and deletes it in its destructor. A view that already has a
// window is left where it is; one in a bitmap is taken out of it first. window_ is set before the
// hook runs, so the hook can use Window().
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
  // After the close the view has already had this call from Close, and does not get it twice.
  if (!closeDone_) view->DetachedFromWindow();
  // Searched for again, because the hook may have changed children_ and made the earlier iterator
  // invalid.
  children_.erase(std::find(children_.begin(), children_.end(), view));
  view->window_ = nullptr;
  return true;
}

BView* BWindow::ChildAt(int32_t index) const {
  if (index < 0 || index >= CountChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

void BWindow::Show() {
  if (shown_ || IsClosed() || InitCheck() != B_OK) return;
  const thread_id thread = spawn_thread(ThreadEntry, Title().c_str(), B_DISPLAY_PRIORITY, this);
  // The failure is kept as the init error, so InitCheck reports it and a later Show returns at
  // once.
  if (thread < 0) {
    const std::lock_guard<std::mutex> lock(stateMutex_);
    initError_ = std::string("cannot start the window's thread: ") + ThreadError();
    return;
  }
  shown_ = true;
  thread_ = thread;
  if (display_ != nullptr) display_->ShowWindow(this);
  // The thread is still suspended here: shown_, thread_ and the first update are all in place
  // before resume_thread lets Loop run.
  PostMessage(kUpdate);
  resume_thread(thread_);
}

status_t BWindow::InitCheck() const {
  const std::lock_guard<std::mutex> lock(stateMutex_);
  return initError_.empty() ? B_OK : B_ERROR;
}

std::string BWindow::InitError() const {
  const std::lock_guard<std::mutex> lock(stateMutex_);
  return initError_;
}

void BWindow::InitFailed(const std::string& why) {
  const std::lock_guard<std::mutex> lock(stateMutex_);
  // The first reason stays; later failures do not replace it.
  if (initError_.empty()) initError_ = why;
}

std::string BWindow::Title() const {
  const std::lock_guard<std::mutex> lock(stateMutex_);
  return title_;
}

void BWindow::SetTitle(const char* title) {
  {
    const std::lock_guard<std::mutex> lock(stateMutex_);
    title_ = title != nullptr ? title : "";
  }
  // Called with stateMutex_ released, so a display that reads Title() back cannot block on it.
  // SetFullScreen and SetOverlay keep the same order.
  if (display_ != nullptr) display_->RetitleWindow(this);
}

void BWindow::SetFullScreen(bool fullScreen) {
  {
    const std::lock_guard<std::mutex> lock(stateMutex_);
    fullScreen_ = fullScreen;
  }
  if (display_ != nullptr) display_->SetWindowFullScreen(this, fullScreen);
}

bool BWindow::IsFullScreen() const {
  const std::lock_guard<std::mutex> lock(stateMutex_);
  return fullScreen_;
}

void BWindow::SetOverlay(const std::string& text) {
  {
    const std::lock_guard<std::mutex> lock(stateMutex_);
    overlay_ = text;
  }
  if (display_ != nullptr) display_->ShowOverlay(this);
}

std::string BWindow::Overlay() const {
  const std::lock_guard<std::mutex> lock(stateMutex_);
  return overlay_;
}

void BWindow::SetScale(int scale) {
  if (display_ != nullptr && scale >= 1) display_->SetWindowScale(this, scale);
}

void BWindow::Quit() {
  // Only queues the request and returns. The close runs when Loop reaches the message, without
  // asking QuitRequested.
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
    // False means the lock was closed, so the thread ends without handling the message.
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
  // The lock is closed and pacing stopped before the hooks run. A hook may wait for a drawing
  // thread to end, and that thread must not itself be stuck waiting for the lock or for a frame.
  Locker().Close();
  StopPacing();
  for (BView* view : children_) view->DetachedFromWindow();
  closeDone_ = true;
  if (display_ != nullptr && shown_) display_->HideWindow(this);
}

bool BWindow::Lock() {
  // The thread that drew last waits for that frame here, before it takes the
  // lock; never while it holds it, which would keep every other thread
  // waiting with it.
  if (!IsLocked()) {
    std::unique_lock<std::mutex> lock(frameMutex_);
    // Only the last drawer is held back; any other thread goes straight on to queue for the lock.
    if (lastDrawer_ == std::this_thread::get_id())
      frameShown_.wait_for(lock, kFrameWaitLimit, [this] { return presented_ >= requested_ || !paced_; });
  }
  return BLooper::Lock();
}

void BWindow::Unlock() {
  // Only the outermost Unlock asks for a frame, so three draws under one Lock raise requested_ by
  // one, not three.
  if (screenDrawn_ && CountLocks() == 1) {
    screenDrawn_ = false;
    {
      std::lock_guard<std::mutex> lock(frameMutex_);
      // Counted before the display is asked, so that the frame it reports back is already in
      // requested_.
      ++requested_;
      lastDrawer_ = std::this_thread::get_id();
    }
    if (display_ != nullptr) {
      display_->RequestPresent(this);
    } else {
      // With no display nobody would report the frame, and the next drawer would sit out the whole
      // time limit, so it counts as shown at once.
      FramePresented(RequestedFrames());
    }
  }
  BLooper::Unlock();
}

void BWindow::Redraw() {
  if (!Lock()) return;
  // screenDrawn_ means this turn has already drawn into the coming frame; only the first drawing
  // of a turn waits for the previous one.
  if (!screenDrawn_) WaitForFrame();
  {
    // Held for the backdrops only: Draw below reaches DrawOnScreen, which takes screenMutex_
    // itself, and a std::mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> lock(screenMutex_);
    const PixelRect all{0, 0, screen_.PixelWidth() - 1, screen_.PixelHeight() - 1};
    for (const BView* view : children_) view->PaintBackdrop(screen_, all);
    AddDamage(all);
  }
  // Set before the Draw hooks, so that their drawing joins this frame instead of waiting.
  screenDrawn_ = true;
  for (BView* view : children_) view->Draw(view->Bounds());
  Unlock();
}

void BWindow::RepaintBackdrop(const BView* view) {
  if (!Lock()) return;
  if (!screenDrawn_) WaitForFrame();
  {
    std::lock_guard<std::mutex> lock(screenMutex_);
    const PixelRect all{0, 0, screen_.PixelWidth() - 1, screen_.PixelHeight() - 1};
    view->PaintBackdrop(screen_, all);
    // The whole screen is marked as damage, though only the view's part was painted. The views'
    // Draw hooks are not run.
    AddDamage(all);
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
  // The damage is the part really written, so a draw that was clipped away entirely adds none.
  AddDamage(DrawBitmapRect(bitmap, from, screen_, to, clip, mode));
}

// Under screenMutex_. A rectangle joins every one it touches, as often as
// the joined one touches another; past kDamageRects the last two join.
void BWindow::AddDamage(PixelRect rect) {
  if (rect.IsEmpty()) return;
  // After a join the search starts over, since the grown rectangle may touch one passed before. In
  // one row, with 0 to 9 and 20 to 29 stored, adding 10 to 19 joins the first into 0 to 19, then
  // the other, leaving 0 to 29 alone.
  for (int i = 0; i < damageCount_;) {
    if (Touching(damage_[i], rect)) {
      rect = Union(rect, damage_[i]);
      damage_[i] = damage_[--damageCount_];
      i = 0;
    } else {
      ++i;
    }
  }
  // The union may cover pixels that did not change; that costs some extra copying but loses no
  // damage.
  if (damageCount_ == kDamageRects) rect = Union(rect, damage_[--damageCount_]);
  damage_[damageCount_++] = rect;
}

// Hands over the list and empties it. It takes no lock itself, so the caller must hold
// screenMutex_ as for AddDamage.
int BWindow::TakeDamage(PixelRect (&rects)[kDamageRects]) {
  const int count = damageCount_;
  std::copy(damage_, damage_ + count, rects);
  damageCount_ = 0;
  return count;
}

void BWindow::WaitForFrame() {
  std::unique_lock<std::mutex> lock(frameMutex_);
  // Ends when every requested frame was shown, when pacing stops, or at the time limit. The result
  // is ignored: drawing goes on in each case.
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
    // The count never goes back: with 7 already presented, a late report of 5 leaves it at 7.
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
  // Marks the thread as joined, so a second call returns at once.
  thread_ = -1;
}
