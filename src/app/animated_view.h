// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/kernel.h"
#include "kit/view.h"
#include "loader/load_messages.h"
#include "view/scene_view.h"

class SceneWatchQF;

// The animated scene view: the window's one view, the window's front end
// over the scene's view (view/scene_view.h). It shows the background and,
// laid over it, the scene, while the turning lattices turn on the animation
// thread "QFAnimate".
//
// The viewer's controls are asked for from the window's thread and carried
// out by the animation thread at the start of its next turn, so the scene is
// still changed by that thread alone. What is the window's own - the
// screenshot, the frame rate in the title, the watch of the scene's files -
// stays here; everything else is the scene view's.
class ViewQF : public BView {
 public:
  static constexpr const char* kThreadName = "QFAnimate";
  // The window's title, before what the settings add to it.
  static constexpr const char* kTitle = "QF";

  // What the window shows and how: the scene view's settings and the
  // window's own. The defaults are the demo as it always ran, its files from
  // the current directory.
  struct Settings {
    ViewSettingsQF view;
    // Messages start with it: "quillfen: FILE: message".
    std::string program = "quillfen";
    // The window's title, before what F and a failed reload add to it.
    std::string title = kTitle;
    // An image (JPEG or PNG); empty for the plain colour.
    std::string background = startup::kBackgroundFile;
    // Runs the animation thread; false for a caller that turns it itself.
    bool animate = true;
    // Starts paused once the scene is on the screen (after two turns).
    bool paused = false;
    // Reloads when the scene or one of its texel files is saved.
    bool watch = false;
    // False leaves the scene to the end of the process when the view goes.
    bool freeSceneOnClose = true;
    // Turns run before the window first shows the scene.
    int turns = 0;
    // The options that name the scene and how it is shown, for the line
    // that C prints.
    std::string sceneOptions;
  };

  // Asked for by the controls; carried out at the start of the next turn.
  struct Requests : ViewRequestsQF {
    bool screenshot = false;
    bool toggleStats = false;
    bool printOptions = false;
    bool Any() const { return ViewRequestsQF::Any() || screenshot || toggleStats || printOptions; }
  };

  ViewQF(BRect frame, const char* name);
  ViewQF(BRect frame, const char* name, Settings settings);
  // The scene view opened before the window (OpenSceneView), taken over;
  // the frame is its picture's.
  ViewQF(BRect frame, const char* name, Settings settings, std::unique_ptr<SceneViewQF> scene);
  ~ViewQF() override;

  // The scene view of the settings, over their background decoded (a
  // background that cannot be had is said and the colour shown), the load's
  // notes written to standard error.
  static std::unique_ptr<SceneViewQF> OpenSceneView(const Settings& settings);

  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(BRect updateRect) override;

  // One turn of the animation loop, with what the controls asked for.
  void Turn();

  // From any thread: adds to what the next turn carries out, after what was
  // asked before.
  void Request(const Requests& requests);
  // From any thread: the next turn shows the scene of these settings (a
  // file dropped on the window) in place of the one shown, as a window
  // started with them would, from its first turn; the window's own
  // settings (the program, pause, watch, animation) stay. A scene that
  // cannot be read or holds no triangles is said, and the one shown stays.
  void Open(const Settings& settings);
  // The turns the lattices have turned since the start, or since the last
  // restart. While no key has moved the view and no reload has replaced the
  // scene, a screenshot equals `qf render --png --turns N` of it.
  int64_t Turns() const { return scene_->Turns(); }
  bool Paused() const { return scene_->Paused(); }
  // Why the scene the view started with could not be loaded whole; empty
  // when it was.
  const std::string& LoadFailure() const { return scene_->LoadFailure(); }
  SceneViewQF& Scene() { return *scene_; }
  const SceneViewQF& Scene() const { return *scene_; }

 private:
  static int32_t ThreadEntry(void* data);
  int32_t ThreadProcess();
  void Screenshot();
  void PrintOptions() const;
  void UpdateTitle();
  void Say(const std::string& file, const std::string& message) const;
  void StopThread();
  void WaitForRequests();
  void OpenScene(Settings settings);
  std::vector<std::string> WatchedFiles() const;

  Settings settings_;
  std::unique_ptr<SceneViewQF> scene_;
  thread_id thread_ = -1;
  std::atomic<bool> running_{true};

  // The animation thread's own state.
  bool stats_ = false;
  std::string reloadFailure_;
  bigtime_t statsSince_ = 0;
  int64_t statsTurns_ = 0;
  double framesPerSecond_ = 0;
  std::unique_ptr<SceneWatchQF> watch_;

  // What the controls asked for since the last turn, in the order asked,
  // carried out in that order (as the page carries out each as it comes).
  std::mutex requestMutex_;
  std::condition_variable requested_;
  std::vector<Requests> requests_;
  std::vector<Requests> asked_;  // the animation thread's, reused turn to turn
  // A scene to show in place of this one (Open).
  std::unique_ptr<Settings> opening_;
};
