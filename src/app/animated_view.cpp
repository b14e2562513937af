// SPDX-License-Identifier: MIT
#include "app/animated_view.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "app/scene_watch.h"
#include "io/interrupt.h"
#include "kit/draw_bitmap.h"
#include "kit/window.h"
#include "platform/png/png_writer.h"
#include "platform/translation/translation_utils.h"
#include "view/view_values.h"

namespace {

// After its last turn the animation thread waits this long before it ends.
constexpr bigtime_t kLastTurnPause = 30000;
// A paused view looks at its requests and its watch this often.
constexpr auto kPausedPoll = std::chrono::milliseconds(20);
// The frame rate in the title is measured over this long.
constexpr bigtime_t kStatsPeriod = 500000;
// How many turns the view runs before a --paused start pauses: the first
// composes the rectangles of before any frame, the second shows the scene.
constexpr int kPausedAfter = 2;

}  // namespace

std::unique_ptr<SceneViewQF> ViewQF::OpenSceneView(const Settings& settings) {
  std::unique_ptr<BBitmap> background;
  if (!settings.background.empty()) {
    std::string error;
    try {
      background.reset(ReadImageFile(settings.background.c_str(), settings.view.limits.backgroundBytes,
                                     settings.view.limits.backgroundPixels, &error));
    } catch (const std::bad_alloc&) {
      error = "out of memory while decoding it";
    }
    if (background == nullptr) {
      std::fprintf(stderr, "%s: %s: %s; the background is plain\n", settings.program.c_str(),
                   settings.background.c_str(), error.c_str());
    }
  }
  // Texel files that cannot be read and limits hit are told, not lost.
  auto notes = std::make_unique<LoadNoteWriterQF>(settings.program + ": ", settings.view.scene, std::cerr);
  ViewSettingsQF view = settings.view;
  // --paused pauses once the scene is on the screen, or where --turns
  // starts the window.
  view.pauseAfter = settings.paused ? (settings.turns > 0 ? settings.turns : kPausedAfter) : 0;
  return std::make_unique<SceneViewQF>(view, std::move(background), std::move(notes));
}

ViewQF::ViewQF(BRect frame, const char* name) : ViewQF(frame, name, Settings()) {}

ViewQF::ViewQF(BRect frame, const char* name, Settings settings)
    : ViewQF(frame, name, std::move(settings), nullptr) {}

ViewQF::ViewQF(BRect frame, const char* name, Settings settings, std::unique_ptr<SceneViewQF> scene)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED),
      settings_(std::move(settings)),
      scene_(std::move(scene)) {
  if (scene_ == nullptr) {
    // The picture is the view's frame, both edges included.
    settings_.view.width = static_cast<int32_t>(frame.Width()) + 1;
    settings_.view.height = static_cast<int32_t>(frame.Height()) + 1;
    scene_ = OpenSceneView(settings_);
  }
  if (!scene_->LoadFailure().empty()) Say(settings_.view.scene, scene_->LoadFailure() + "; nothing turns");
  if (scene_->NothingTurns()) Say(settings_.view.scene, scene_->NothingTurnsWarning());
  // The turns before the window shows: their frames go to the compose
  // bitmap alone, which the window shows whole when it opens.
  for (int turn = 0; turn < settings_.turns; ++turn) scene_->Turn(ViewRequestsQF(), nullptr);
}

ViewQF::~ViewQF() {
  StopThread();
  // Only the scene shown at the end: one that a dropped file replaced was
  // freed then.
  if (!settings_.freeSceneOnClose) scene_->Composer().LeaveSceneAtExit();
}

void ViewQF::Say(const std::string& file, const std::string& message) const {
  std::fprintf(stderr, "%s: %s: %s\n", settings_.program.c_str(), file.c_str(), message.c_str());
}

std::vector<std::string> ViewQF::WatchedFiles() const {
  std::vector<std::string> files{settings_.view.scene};
  for (const TexelFileQF& texels : scene_->TexelFiles()) files.push_back(texels.path);
  return files;
}

void ViewQF::AttachedToWindow() {
  const BBitmap& background = scene_->Composer().Background();
  const BRect r = background.Bounds().OffsetToCopy(0, 0);
  SetViewBitmap(&background, r, r, B_FOLLOW_TOP | B_FOLLOW_LEFT, B_TILE_BITMAP);
  if (settings_.turns > 0 && Window()->Lock()) {
    SetDrawingMode(B_OP_COPY);
    DrawBitmap(&scene_->Composer().Composed(), BPoint(0, 0));
    Window()->Unlock();
  }
  if (settings_.watch && watch_ == nullptr) {
    watch_ = std::make_unique<SceneWatchQF>(WatchedFiles());
    if (!watch_->Working())
      Say(settings_.view.scene, "cannot watch it for changes: " + std::string(std::strerror(errno)));
  }
  if (!settings_.animate) return;
  thread_ = spawn_thread(ThreadEntry, kThreadName, B_DISPLAY_PRIORITY, this);
  if (thread_ < 0) {
    Window()->InitFailed(std::string("cannot start the animation thread \"") + kThreadName +
                         "\": " + ThreadError());
    return;
  }
  resume_thread(thread_);
}

// The orderly stop: the loop ends after its turn, and the window's lock,
// which the closing window no longer grants, cannot hold it up.
void ViewQF::DetachedFromWindow() {
  StopThread();
}

void ViewQF::StopThread() {
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    running_ = false;
  }
  requested_.notify_all();
  if (thread_ >= 0) {
    wait_for_thread(thread_, nullptr);
    thread_ = -1;
  }
}

void ViewQF::Draw(BRect) {
  if (running_) return;
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  DrawBitmap(&scene_->Composer().Composed(), BPoint(0, 0));
  window->Unlock();
}

int32_t ViewQF::ThreadEntry(void* data) {
  return static_cast<ViewQF*>(data)->ThreadProcess();
}

int32_t ViewQF::ThreadProcess() {
  // A quit signal stops the turns at once; the window closes after it.
  while (running_ && !io::InterruptRequested()) {
    if (scene_->Paused()) WaitForRequests();
    if (!running_) break;
    Turn();
  }
  // A quit signal ends the program: no pause for a window that stays.
  if (!io::InterruptRequested()) snooze(kLastTurnPause);
  return 0;
}

// While paused: waits until something is asked for or the watch sees a
// save.
void ViewQF::WaitForRequests() {
  std::unique_lock<std::mutex> lock(requestMutex_);
  while (running_ && requests_.empty() && opening_ == nullptr) {
    if (watch_ != nullptr) {
      lock.unlock();
      const bool changed = watch_->Changed();
      lock.lock();
      if (changed) {
        Requests reload;
        reload.reload = true;
        requests_.push_back(reload);
        break;
      }
    }
    requested_.wait_for(lock, kPausedPoll);
  }
}

void ViewQF::Request(const Requests& requests) {
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    requests_.push_back(requests);
  }
  requested_.notify_all();
}

void ViewQF::Open(const Settings& settings) {
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    opening_ = std::make_unique<Settings>(settings);
  }
  requested_.notify_all();
}

// On the animation thread: the scene is read before the window's lock is
// taken, and swapped in under it together with the backdrop, so that the
// window's thread never sees half of it. The view starts over as a new
// window's would: its screen is the new backdrop, the turns count from 0.
void ViewQF::OpenScene(Settings settings) {
  settings.program = settings_.program;
  settings.paused = settings_.paused;
  settings.watch = settings_.watch;
  settings.animate = settings_.animate;
  settings.freeSceneOnClose = settings_.freeSceneOnClose;
  // The window keeps its picture, and the camera it was started with.
  settings.view.width = settings_.view.width;
  settings.view.height = settings_.view.height;
  std::unique_ptr<SceneViewQF> scene = OpenSceneView(settings);
  // As a reload does, a file that cannot be read or shows nothing leaves
  // the scene shown.
  if (scene->Renderer().loadStatus == FileQF::kCannotOpen) {
    Say(settings.view.scene, scene->Renderer().loadError + "; the scene shown stays");
    return;
  }
  if (scene->Triangles() == 0) {
    Say(settings.view.scene, "holds no triangles; the scene shown stays");
    return;
  }
  BWindow* window = Window();
  if (io::InterruptRequested() || !window->Lock()) return;
  scene_.swap(scene);
  settings_ = std::move(settings);
  const BBitmap& background = scene_->Composer().Background();
  const BRect r = background.Bounds().OffsetToCopy(0, 0);
  SetViewBitmap(&background, r, r, B_FOLLOW_TOP | B_FOLLOW_LEFT, B_TILE_BITMAP);
  window->Unlock();
  scene.reset();  // the scene shown before, out of the lock
  if (!scene_->LoadFailure().empty()) Say(settings_.view.scene, scene_->LoadFailure() + "; nothing turns");
  if (scene_->NothingTurns()) Say(settings_.view.scene, scene_->NothingTurnsWarning());
  reloadFailure_.clear();
  statsSince_ = system_time();
  statsTurns_ = 0;
  if (watch_ != nullptr) watch_->Watch(WatchedFiles());
  UpdateTitle();
}

void ViewQF::Turn() {
  if (Window() == nullptr) return;

  asked_.clear();
  std::unique_ptr<Settings> opening;
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    asked_.swap(requests_);
    opening.swap(opening_);
  }
  if (opening != nullptr) OpenScene(std::move(*opening));
  if (watch_ != nullptr && watch_->Changed()) {
    Requests reload;
    reload.reload = true;
    asked_.push_back(reload);
  }

  bool screenshot = false;
  bool toggleStats = false;
  bool printOptions = false;
  bool reload = false;
  for (const Requests& r : asked_) {
    screenshot = screenshot || r.screenshot;
    toggleStats = toggleStats != r.toggleStats;
    printOptions = printOptions || r.printOptions;
    reload = reload || r.reload;
  }
  if (screenshot) Screenshot();
  if (printOptions) PrintOptions();
  if (toggleStats) {
    stats_ = !stats_;
    statsSince_ = system_time();
    statsTurns_ = 0;
    UpdateTitle();
  }
  AppliedQF applied;
  for (const Requests& r : asked_) applied.Add(scene_->Apply(r, this));
  const TurnResultQF done = scene_->Advance(applied, this);
  if (reload) {
    if (done.reloaded) {
      if (scene_->NothingTurns()) Say(settings_.view.scene, scene_->NothingTurnsWarning());
      reloadFailure_.clear();
      Say(settings_.view.scene, "reloaded");
      if (watch_ != nullptr) watch_->Watch(WatchedFiles());
      UpdateTitle();
    } else if (!done.reloadFailure.empty()) {
      reloadFailure_ = done.reloadFailure;
      Say(settings_.view.scene, done.reloadFailure + "; the last good scene stays");
      UpdateTitle();
    }
  }
  if (stats_ && done.frames > 0) {
    ++statsTurns_;
    const bigtime_t now = system_time();
    if (now - statsSince_ >= kStatsPeriod) {
      framesPerSecond_ = static_cast<double>(statsTurns_) * 1e6 / static_cast<double>(now - statsSince_);
      statsSince_ = now;
      statsTurns_ = 0;
      UpdateTitle();
    }
  }
}

void ViewQF::Screenshot() {
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  BBitmap shot(window->Screen().Bounds(), B_RGB32);
  CopyPixels(window->Screen(), shot);
  window->Unlock();
  const std::string turns = std::to_string(scene_->Turns());
  std::string name = "quillfen-" + turns + ".png";
  for (int n = 2; access(name.c_str(), F_OK) == 0 && n < 1000; ++n)
    name = "quillfen-" + turns + "-" + std::to_string(n) + ".png";
  std::string error;
  if (!WritePng(shot, name.c_str(), &error)) {
    Say(name, "cannot write the screenshot: " + error);
    return;
  }
  std::printf("%s\n", name.c_str());
  std::fflush(stdout);
}

// The command that writes what the window shows now, to a file named
// apart from the screenshots so that it replaces none of them.
void ViewQF::PrintOptions() const {
  std::string line = "qf render";
  if (!settings_.sceneOptions.empty()) line += ' ' + settings_.sceneOptions;
  line += ' ' + PoseOptionsText(scene_->Pose());
  line += " -o view-" + std::to_string(scene_->Turns()) + ".png";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void ViewQF::UpdateTitle() {
  BWindow* window = Window();
  if (window == nullptr) return;
  std::string title = settings_.title;
  if (stats_) {
    char text[96];
    std::snprintf(text, sizeof text, " - %.1f fps, %d triangles", framesPerSecond_,
                  static_cast<int>(scene_->Triangles()));
    title += text;
  }
  if (!reloadFailure_.empty()) title += " - reload failed: " + reloadFailure_;
  window->SetTitle(title.c_str());
}
