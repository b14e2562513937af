// SPDX-License-Identifier: MIT
// Locks, the window's lock while it closes, and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "kit/application.h"
#include "kit/kernel.h"
#include "kit/locker.h"
#include "kit/window.h"
#include "platform/headless/headless_display.h"

namespace {

using namespace std::chrono_literals;

// Exercises BLocker with two threads, then a BWindow's lock while the window closes, then the
// kernel thread calls. In the locker tests a second thread calls Lock, sleeps give it time to
// block, and an atomic shows whether it got through. The window tests run under a BApplication on
// a headless display and call WaitForThread before reading final state or deleting the window. The
// last test follows one thread id from spawn_thread through resume_thread to wait_for_thread.
TEST(Locker, HolderNestsOthersWait) {
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  ASSERT_TRUE(locker.Lock());
  EXPECT_EQ(locker.CountLocks(), 2);

  std::atomic<bool> got{false};
  std::thread other([&] {
    got = locker.Lock();
    EXPECT_EQ(locker.CountLocks(), 1);
    locker.Unlock();
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(got) << "taken while held";
  locker.Unlock();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(got) << "taken while still held once";
  locker.Unlock();
  other.join();
  EXPECT_TRUE(got);
  EXPECT_FALSE(locker.IsLocked());
}

TEST(Locker, ClosingMakesWaitersAndLatecomersGiveUp) {
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  // -1 means no answer yet, which tells a Lock that is still waiting from one that returned false
  // (0) or true (1).
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = locker.Lock() ? 1 : 0; });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(result, -1);
  locker.Close();
  waiter.join();
  EXPECT_EQ(result, 0) << "a waiting Lock gives up when the lock closes";

  // Close leaves the holder its lock, so a nested Lock is granted. The count is then 2, and both
  // Unlocks are needed to reach the free state that the late thread meets.
  EXPECT_TRUE(locker.Lock()) << "the holder may still nest";
  locker.Unlock();
  locker.Unlock();
  std::thread late([&] { result = locker.Lock() ? 1 : 0; });
  late.join();
  EXPECT_EQ(result, 0) << "a closed lock is not granted even when free";
}

// A thread that unlocks and locks again at once queues behind one that
// waits: the waiter has had the lock by the time the relock returns.
TEST(Locker, AWaiterGoesBeforeTheHolderLockingAgain) {
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  std::atomic<bool> asking{false};
  std::atomic<bool> served{false};
  std::thread waiter([&] {
    asking = true;
    if (locker.Lock()) {
      served = true;
      locker.Unlock();
    }
  });
  while (!asking) std::this_thread::yield();
  // The flag is set just before the waiter calls Lock, so it does not prove that the waiter is
  // queued yet; the sleep gives it time to get there.
  std::this_thread::sleep_for(50ms);
  locker.Unlock();
  ASSERT_TRUE(locker.Lock());
  EXPECT_TRUE(served) << "the holder took the lock again before the thread that waited for it";
  locker.Unlock();
  waiter.join();
}

TEST(Locker, UnlockByAnotherThreadIsIgnored) {
  BLocker locker;
  ASSERT_TRUE(locker.Lock());
  std::thread([&] { locker.Unlock(); }).join();
  EXPECT_TRUE(locker.IsLocked());
  locker.Unlock();
}

TEST(WindowLock, FailsOnceTheWindowCloses) {
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  auto* window = new BWindow(BRect(0, 0, 9, 9), "W", B_TITLED_WINDOW, 0);
  window->Show();
  ASSERT_TRUE(window->Lock());
  window->Unlock();
  window->Quit();
  window->WaitForThread();
  EXPECT_TRUE(window->IsClosed());
  EXPECT_FALSE(window->Lock());
  delete window;
}

// The hooks run on the window's thread; a view detached from the closing
// window can wait for a thread that needs the window's lock: that thread's
// Lock fails instead of waiting for ever.
TEST(WindowLock, DetachCanJoinAThreadThatWantsTheLock) {
  struct Joiner : BView {
    Joiner() : BView(BRect(0, 0, 9, 9), "j", B_FOLLOW_NONE, 0) {}
    static int32_t Entry(void* data) {
      auto* self = static_cast<Joiner*>(data);
      // The loop ends only when Lock fails, so the exit value 7 shows that the lock was refused.
      while (self->Window()->Lock()) {
        ++self->locks;
        self->Window()->Unlock();
      }
      return 7;
    }
    void AttachedToWindow() override {
      thread = spawn_thread(Entry, "joiner", B_NORMAL_PRIORITY, this);
      resume_thread(thread);
    }
    void DetachedFromWindow() override {
      detachedOnWindowThread = find_thread(nullptr) != 0;
      // Waiting here holds up the window's own thread, so closing could not finish if the joiner's
      // Lock kept waiting.
      wait_for_thread(thread, &exitValue);
    }
    thread_id thread = -1;
    std::atomic<int> locks{0};
    int32_t exitValue = 0;
    bool detachedOnWindowThread = false;
  };
  BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
  auto* window = new BWindow(BRect(0, 0, 9, 9), "W", B_TITLED_WINDOW, 0);
  auto* view = new Joiner();
  window->AddChild(view);
  window->Show();
  while (view->locks < 100) std::this_thread::yield();
  window->PostMessage(B_QUIT_REQUESTED);
  // The hook writes exitValue and detachedOnWindowThread as plain fields, so they are read only
  // after the window's thread has ended.
  window->WaitForThread();
  EXPECT_EQ(view->exitValue, 7);
  EXPECT_TRUE(view->detachedOnWindowThread);
  delete window;
}

TEST(Threads, RunOnlyOnceResumedAndGiveBackTheirResult) {
  // Static, so that the lambda can use it without a capture; a capturing lambda would not convert
  // to the function pointer spawn_thread takes.
  static std::atomic<int> runs{0};
  auto entry = [](void* data) -> int32_t {
    ++runs;
    return *static_cast<int32_t*>(data) * 2;
  };
  int32_t input = 21;
  const thread_id id = spawn_thread(entry, "worker", B_NORMAL_PRIORITY, &input);
  ASSERT_GT(id, 0);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(runs, 0) << "ran before resume_thread";
  EXPECT_EQ(resume_thread(id), B_OK);
  int32_t result = 0;
  EXPECT_EQ(wait_for_thread(id, &result), B_OK);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(result, 42);
  // The first wait used up the id, so a second one finds no such thread.
  EXPECT_EQ(wait_for_thread(id, &result), B_BAD_THREAD_ID);
  EXPECT_EQ(resume_thread(12345), B_BAD_THREAD_ID);
  EXPECT_EQ(spawn_thread(nullptr, "x", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
}

}  // namespace
