// SPDX-License-Identifier: MIT
// The viewer's window and animation threads, run for a while and closed, many
// times and every way the viewer can be closed. Run under ThreadSanitizer in
// CI (the tsan preset) and under LeakSanitizer with the sanitize preset.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "app/app_window.h"
#include "io/interrupt.h"
#include "kit/application.h"
#include "platform/headless/headless_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Closing must end, not be fast: how fast is measured by the Xvfb test and
// the benchmarks. A loaded two-core machine under a sanitizer takes seconds.
constexpr auto kNoHang = std::chrono::seconds(20);
using namespace std::chrono_literals;

// Ends the test binary with a message when what it watches has not ended
// by the deadline: a close that hangs fails within seconds instead of
// waiting for the test runner's timeout.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what)
      : what_(std::move(what)), thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "threads_test: %s did not end within %lld s\n", what_.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Runs from the fixture folder, as the viewer runs from the assets.
class ThreadedView : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path("app/data");
  }
  void TearDown() override { fs::current_path(previous_); }

  // Waits (under the window's lock, as the turn changes it) until the
  // lattice has turned `turns` times; false after a few seconds.
  static bool WaitForTurns(WindQF* window, int turns) {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      if (window->Lock()) {
        const int angle = window->View()->Scene().Turning().front()->angleX;
        window->Unlock();
        if (angle >= turns) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  fs::path previous_;
};

enum class Closing { kCloseBox, kQuitApplication, kTerminateSignal, kInterruptSignal };

TEST_F(ThreadedView, RunsAndClosesCleanlyManyTimes) {
  const Closing ways[] = {Closing::kCloseBox, Closing::kQuitApplication, Closing::kTerminateSignal,
                          Closing::kInterruptSignal};
  for (int round = 0; round < 16; ++round) {
    const Closing way = ways[round % 4];
    BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
    auto* window = new WindQF();
    window->Show();
    std::atomic<bool> turned{false};
    Clock::time_point asked;
    std::thread closer([&] {
      turned = WaitForTurns(window, 3);
      asked = Clock::now();
      switch (way) {
        case Closing::kCloseBox:
          window->PostMessage(B_QUIT_REQUESTED);
          break;
        case Closing::kQuitApplication:
          app.PostMessage(B_QUIT_REQUESTED);
          break;
        case Closing::kTerminateSignal:
          kill(getpid(), SIGTERM);
          break;
        case Closing::kInterruptSignal:
          kill(getpid(), SIGINT);
          break;
      }
    });
    {
      // The turns may take their 10 s, then closing its kNoHang.
      const Watchdog watchdog(10s + kNoHang, "round " + std::to_string(round) + "'s run");
      app.Run();
    }
    const auto took = Clock::now() - asked;
    closer.join();
    EXPECT_TRUE(turned) << "round " << round;
    EXPECT_LT(took, kNoHang) << "round " << round << ": closing hung";
    EXPECT_TRUE(app.Windows().empty()) << "round " << round;
  }
}

// A quit signal that comes while the window and its threads start, before
// Run, is kept: Run quits at once instead of the signal ending the process.
TEST_F(ThreadedView, SignalBeforeRunQuitsAtOnce) {
  for (const int signal : {SIGINT, SIGTERM}) {
    BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
    auto* window = new WindQF();
    window->Show();
    kill(getpid(), signal);
    const Watchdog watchdog(kNoHang, "the run after signal " + std::to_string(signal));
    app.Run();
    EXPECT_TRUE(app.Windows().empty());
  }
}

// A second quit signal, while the first is not yet answered (by work that
// does not look at it), ends the process as the signal does by default.
TEST(QuitSignalsDeathTest, ASecondSignalEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          BApplication app("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
          kill(getpid(), signal);
          if (!io::InterruptRequested()) std::_Exit(3);
          kill(getpid(), signal);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(signal), "")
        << "signal " << signal;
  }
}

// A display that presents each window's new pixels on every Pump, no more
// often than every `period`, or never. It checks the pace: a turn copies to
// the window only once the last turn's copy was presented.
class TestDisplay : public PlatformDisplay {
 public:
  explicit TestDisplay(std::chrono::microseconds period, bool presents = true)
      : period_(period), presents_(presents) {}
  const char* InitError() const override { return nullptr; }
  void OpenWindow(BWindow* window) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
  }
  void ShowWindow(BWindow*) override {}
  void HideWindow(BWindow*) override {}
  void DestroyWindow(BWindow*) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    window_ = nullptr;
  }
  void RequestPresent(BWindow* window) override {
    const uint64_t ahead = window->RequestedFrames() - window->PresentedFrames();
    uint64_t most = mostAhead.load();
    while (ahead > most && !mostAhead.compare_exchange_weak(most, ahead)) {
    }
  }
  void Pump(BApplication*, bigtime_t) override {
    std::this_thread::sleep_for(period_);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (window_ == nullptr || !presents_) return;
    const uint64_t requested = window_->RequestedFrames();
    if (requested > window_->PresentedFrames()) {
      window_->FramePresented(requested);
      ++presented;
    }
  }
  void Wake() override {}

  std::atomic<uint64_t> mostAhead{0};
  std::atomic<int> presented{0};

 private:
  std::chrono::microseconds period_;
  bool presents_;
  std::mutex mutex_;
  BWindow* window_ = nullptr;
};

TEST_F(ThreadedView, TurnsAtThePaceOfTheDisplay) {
  auto owned = std::make_unique<TestDisplay>(4ms);
  TestDisplay* display = owned.get();
  BApplication app("application/x-vnd.test", std::move(owned));
  auto* window = new WindQF();
  window->Show();
  int turns = 0;
  std::thread closer([&] {
    std::this_thread::sleep_for(300ms);
    if (window->Lock()) {
      turns = window->View()->Scene().Turning().front()->angleX;
      window->Unlock();
    }
    window->PostMessage(B_QUIT_REQUESTED);
  });
  app.Run();
  closer.join();
  EXPECT_EQ(display->mostAhead, 1u) << "a turn copied before the last copy was presented";
  EXPECT_GT(turns, 0);
  // About 75 frames in 300 ms; each turn after the first waits for one.
  EXPECT_LE(turns, display->presented + 2);
}

TEST_F(ThreadedView, ClosesWhenTheDisplayStopsPresenting) {
  BApplication app("application/x-vnd.test", std::make_unique<TestDisplay>(2ms, false));
  auto* window = new WindQF();
  window->Show();
  Clock::time_point asked;
  std::thread closer([&] {
    std::this_thread::sleep_for(100ms);
    asked = Clock::now();
    window->PostMessage(B_QUIT_REQUESTED);
  });
  {
    const Watchdog watchdog(kNoHang, "the run with a display that never presents");
    app.Run();
  }
  closer.join();
  EXPECT_LT(Clock::now() - asked, kNoHang);
}

}  // namespace
