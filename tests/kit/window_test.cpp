// SPDX-License-Identifier: MIT
// The window's lock under a thread that keeps taking it, the pace of a
// drawing thread, and the parts of the screen the display is told to show.
#include "kit/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "kit/application.h"
#include "kit/bitmap.h"
#include "platform/headless/headless_display.h"

namespace {

using namespace std::chrono_literals;

// A display that shows a window's frames only when the test says so.
class HeldDisplay : public PlatformDisplay {
 public:
  const char* InitError() const override { return nullptr; }
  void OpenWindow(BWindow*) override {}
  void ShowWindow(BWindow*) override {}
  void HideWindow(BWindow*) override {}
  void DestroyWindow(BWindow*) override {}
  void RequestPresent(BWindow*) override {}
  void Pump(BApplication*, bigtime_t timeout) override {
    std::this_thread::sleep_for(std::chrono::microseconds(timeout));
  }
  void Wake() override {}
};

// A view that draws a small bitmap into its window from a thread of the
// test's.
struct Painter : BView {
  Painter()
      : BView(BRect(0, 0, 9, 9), "painter", B_FOLLOW_NONE, B_WILL_DRAW), dot(BRect(0, 0, 0, 0), B_RGB32) {}
  void Paint(float x, float y) { DrawBitmap(&dot, BPoint(x, y)); }
  BBitmap dot;
};

// A thread that holds the window's lock most of the time and takes it again
// at once (as the animation thread does, turn after turn) does not keep the
// window's thread from its hooks: each key waits for one hold of the lock,
// not for as many as chance gives.
TEST(WindowLock, KeysGetPastAThreadThatKeepsTakingTheLock) {
  struct Counting : BWindow {
    Counting() : BWindow(BRect(0, 0, 9, 9), "W", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override {
      if (message->what == B_KEY_DOWN) ++keys;
    }
    std::atomic<int> keys{0};
  };
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  auto* window = new Counting();
  window->Show();
  std::atomic<bool> stop{false};
  std::atomic<int> holds{0};
  std::thread hog([&] {
    while (!stop && window->Lock()) {
      ++holds;
      // Busy, as a frame is: the thread is running when it locks again.
      const auto until = std::chrono::steady_clock::now() + 1ms;
      while (std::chrono::steady_clock::now() < until) {
      }
      window->Unlock();
    }
  });
  while (holds < 3) std::this_thread::yield();
  constexpr int kKeys = 20;
  const int before = holds;
  for (int i = 0; i < kKeys; ++i) {
    BMessage key(B_KEY_DOWN);
    key.key = 'x';
    window->PostMessage(&key);
  }
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (window->keys < kKeys && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  const int during = holds - before;
  stop = true;
  hog.join();
  EXPECT_EQ(window->keys, kKeys);
  // One hold between two keys; more only when the window's thread is kept
  // off the processor between them.
  EXPECT_LE(during, 3 * kKeys) << "the keys waited for " << during << " holds of the lock";
  window->Quit();
  window->WaitForThread();
  delete window;
}

// The thread that drew last waits for its frame before it takes the lock
// again, not while it holds it: meanwhile the lock is free for others.
TEST(WindowLock, ADrawerWaitsForItsFrameWithoutHoldingTheLock) {
  auto owned = std::make_unique<HeldDisplay>();
  BApplication app("application/x-vnd.test", std::move(owned));
  auto* window = new BWindow(BRect(0, 0, 9, 9), "W", B_TITLED_WINDOW, 0);
  auto* painter = new Painter();
  window->AddChild(painter);
  std::atomic<bool> asking{false};
  std::atomic<bool> relocked{false};
  std::thread drawer([&] {
    ASSERT_TRUE(window->Lock());
    painter->Paint(1, 1);
    window->Unlock();  // asks for the frame, which the display holds back
    asking = true;
    if (window->Lock()) {
      relocked = true;
      painter->Paint(2, 2);
      window->Unlock();
    }
  });
  while (!asking) std::this_thread::yield();
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(relocked) << "the drawer took the lock before its last frame was shown";
  ASSERT_TRUE(window->Lock()) << "the lock is free while the drawer waits";
  window->Unlock();
  window->FramePresented(window->RequestedFrames());
  drawer.join();
  EXPECT_TRUE(relocked);
  delete window;
}

// What the display is told to show: the rectangles drawn since it last
// looked, touching ones joined, no more than kDamageRects of them.
TEST(WindowDamage, RectanglesDrawnSinceTheLastLook) {
  struct Case {
    const char* what;
    std::vector<PixelRect> drawn;  // each a 1-pixel dot's place, or a span
    std::vector<PixelRect> shown;
  };
  const Case cases[] = {
      {"nothing drawn", {}, {}},
      {"apart", {{1, 1, 1, 1}, {5, 5, 5, 5}}, {{1, 1, 1, 1}, {5, 5, 5, 5}}},
      {"side by side join", {{1, 1, 1, 1}, {2, 1, 2, 1}}, {{1, 1, 2, 1}}},
      {"a third joins two", {{1, 1, 1, 1}, {3, 1, 3, 1}, {2, 1, 2, 1}}, {{1, 1, 3, 1}}},
      {"diagonal neighbours join", {{1, 1, 1, 1}, {2, 2, 2, 2}}, {{1, 1, 2, 2}}},
      {"cut to the screen", {{8, 8, 12, 12}}, {{8, 8, 9, 9}}},
      {"past the count the last two join",
       {{0, 0, 0, 0},
        {2, 0, 2, 0},
        {4, 0, 4, 0},
        {6, 0, 6, 0},
        {8, 0, 8, 0},
        {0, 2, 0, 2},
        {2, 2, 2, 2},
        {4, 2, 4, 2},
        {6, 2, 6, 2}},
       {{0, 0, 0, 0},
        {2, 0, 2, 0},
        {4, 0, 4, 0},
        {6, 0, 6, 0},
        {8, 0, 8, 0},
        {0, 2, 0, 2},
        {2, 2, 2, 2},
        {4, 2, 6, 2}}},
  };
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  for (const Case& c : cases) {
    auto* window = new BWindow(BRect(0, 0, 9, 9), "W", B_TITLED_WINDOW, 0);
    auto* painter = new Painter();
    window->AddChild(painter);
    ASSERT_TRUE(window->Lock());
    for (const PixelRect& r : c.drawn) {
      BBitmap span(BRect(0, 0, static_cast<float>(r.Width() - 1), static_cast<float>(r.Height() - 1)),
                   B_RGB32);
      painter->DrawBitmap(&span, BPoint(static_cast<float>(r.left), static_cast<float>(r.top)));
    }
    window->Unlock();
    PixelRect shown[BWindow::kDamageRects];
    int count = 0;
    {
      const std::lock_guard<std::mutex> lock(window->ScreenMutex());
      count = window->TakeDamage(shown);
    }
    ASSERT_EQ(count, static_cast<int>(c.shown.size())) << c.what;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(shown[i].left, c.shown[i].left) << c.what << " #" << i;
      EXPECT_EQ(shown[i].top, c.shown[i].top) << c.what << " #" << i;
      EXPECT_EQ(shown[i].right, c.shown[i].right) << c.what << " #" << i;
      EXPECT_EQ(shown[i].bottom, c.shown[i].bottom) << c.what << " #" << i;
    }
    {
      const std::lock_guard<std::mutex> lock(window->ScreenMutex());
      EXPECT_EQ(window->TakeDamage(shown), 0) << c.what << ": taken twice";
    }
    delete window;
  }
}

// Painting the backdrop or drawing every view makes the whole screen new.
TEST(WindowDamage, RedrawIsTheWholeScreen) {
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  auto* window = new BWindow(BRect(0, 0, 9, 4), "W", B_TITLED_WINDOW, 0);
  window->AddChild(new Painter());
  window->Redraw();
  PixelRect shown[BWindow::kDamageRects];
  const std::lock_guard<std::mutex> lock(window->ScreenMutex());
  ASSERT_EQ(window->TakeDamage(shown), 1);
  EXPECT_EQ(shown[0].left, 0);
  EXPECT_EQ(shown[0].top, 0);
  EXPECT_EQ(shown[0].right, 9);
  EXPECT_EQ(shown[0].bottom, 4);
  delete window;
}

}  // namespace
