// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "kit/color_map.h"
#include "kit/kernel.h"
#include "kit/view.h"
#include "loader/limits.h"
#include "render/render.h"
#include "render/startup.h"

class SceneWatchQF;

// The animated scene view: the window's one view. It shows the background
// photograph and, laid over it, the scene the renderer draws, while the
// lattice "Tazu" turns on the animation thread "QFAnimate".
//
// A turn: turn the lattice (under the window's lock); restore the background
// under every lattice's last rectangle and recompute the rectangles, render,
// lay the 8-bit surface over the compose bitmap inside the rectangles (under
// the compose bitmap's lock, the render bitmap's lock inside it around the
// render); copy the rectangles to the window (under the window's lock).
//
// The viewer's controls (pause, step, rotate, zoom, back to the start,
// reload, screenshot, frame rate) are asked for from the window's thread
// and carried out by the animation thread at the start of its next turn, so
// the scene is still changed by that thread alone.
class ViewQF : public BView {
 public:
  static constexpr const char* kBackgroundFile = startup::kBackgroundFile;
  static constexpr const char* kSceneFile = startup::kSceneFile;
  static constexpr const char* kLatticeName = startup::kAnimatedLattice;
  static constexpr const char* kRendererName = "RenderQF";
  static constexpr const char* kThreadName = "QFAnimate";
  // The colour of the background when no image is given or it cannot be had.
  static constexpr uint32_t kPlainBackground = PackRgb32(51, 51, 102);

  // What the view shows and how. The defaults are the demo as it always
  // ran: its files from the current directory, the start-up placement and
  // the lattice "Tazu" turning by (1, 2, 1).
  struct Settings {
    // Messages start with it: "quillfen: FILE: message".
    std::string program = "quillfen";
    // The window's title, before what F and a failed reload add to it.
    std::string title = "QF";
    std::string scene = kSceneFile;
    // An image (JPEG or PNG); empty for a plain colour.
    std::string background = kBackgroundFile;
    uint32_t backgroundColor = kPlainBackground;
    // What loading the scene and the background may read and allocate.
    LoadLimitsQF limits;
    // Threads that draw a frame, in bands; the bytes are the same for any
    // count.
    int threads = 1;
    // Fitted to the view (placement::FitScene) or placed as the demo is.
    bool fit = false;
    // Which lattices turn: false keeps the demo's rule (only "Tazu");
    // true turns placement::TurningLattices(turn).
    bool chooseTurning = false;
    std::string turn;
    Coord spin[3] = {1, 2, 1};
    // Runs the animation thread; false for a caller that turns it itself.
    bool animate = true;
    // Starts paused once the scene is on the screen (after two turns).
    bool paused = false;
    // Reloads when the scene or one of its texel files is saved.
    bool watch = false;
    // False leaves the scene to the end of the process when the view goes:
    // a program that is quitting need not free a million triangles one by
    // one before it can end.
    bool freeSceneOnClose = true;
  };

  // Asked for by the controls; carried out at the start of the next turn.
  struct Requests {
    bool togglePause = false;
    int steps = 0;
    int rotateX = 0;  // degrees about x and y for the turning lattices
    int rotateY = 0;
    int zoom = 0;  // steps in (positive) or out
    bool restart = false;
    bool reload = false;
    bool screenshot = false;
    bool toggleStats = false;
    bool Any() const {
      return togglePause || steps != 0 || rotateX != 0 || rotateY != 0 || zoom != 0 || restart || reload ||
             screenshot || toggleStats;
    }
  };

  ViewQF(BRect frame, const char* name);
  ViewQF(BRect frame, const char* name, Settings settings);
  ~ViewQF() override;

  void MessageReceived(BMessage* message) override;
  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(BRect updateRect) override;

  static int32_t ThreadEntry(void* data);
  int32_t ThreadProcess();
  // One turn of the animation loop, with what the controls asked for.
  void Turn();

  void Refresh();
  void Render();
  void Copy();

  // Places a freshly loaded scene as the settings say - the start-up
  // placement, or fitted to the view - and gives the lattices that turn.
  static std::vector<LatticeQF*> Place(const Settings& settings, DataQF& scene);
  // Turns them by the settings' spin.
  static void TurnAll(const Settings& settings, const std::vector<LatticeQF*>& turning);

  // From any thread: adds to what the next turn carries out.
  void Request(const Requests& requests);
  // The turns the lattices have turned since the start, or since the last
  // restart. While no key has moved the view and no reload has replaced the
  // scene, a screenshot equals `qf render --png --turns N` of it.
  int64_t Turns() const { return turns_; }
  bool Paused() const { return paused_.load(); }
  // Why the scene the view started with could not be loaded whole; empty
  // when it was.
  const std::string& LoadFailure() const { return loadFailure_; }

  thread_id thread = -1;
  std::atomic<bool> running{true};
  BBitmap* renderBitmap = nullptr;
  BBitmap* composeBitmap = nullptr;
  BBitmap* background = nullptr;
  RenderQF* renderer = nullptr;
  // The first lattice that turns, or null.
  LatticeQF* lattice = nullptr;
  std::vector<LatticeQF*> turning;

 private:
  // A loaded and placed scene, and what the view keeps of it.
  struct Scene {
    std::unique_ptr<RenderQF> renderer;
    std::vector<LatticeQF*> turning;
    std::vector<std::string> texelFiles;  // as the loader opened them
    int32_t triangles = 0;
  };

  bool LoadScene(Scene* scene, std::string* why);
  void PlaceScene(Scene* scene);
  void Adopt(Scene&& scene);
  bool Reload();
  void Restart();
  void Zoom(int steps);
  void RotateTurning(int ax, int ay);
  void TurnLattices();
  void Screenshot();
  void UpdateTitle();
  void Say(const std::string& file, const std::string& message) const;
  void StopThread();
  void WaitForRequests();
  std::vector<std::string> WatchedFiles() const;

  Settings settings_;
  std::string sceneFolder_;
  int32_t triangles_ = 0;
  std::vector<std::string> texelFiles_;

  // The animation thread's own state.
  int64_t turns_ = 0;
  std::atomic<bool> paused_{false};
  int pauseAfter_ = -1;  // turns before a --paused start pauses
  bool stats_ = false;
  std::string reloadFailure_;
  std::string loadFailure_;
  std::vector<Coord> startAngles_;  // x, y, z of each turning lattice
  Coord startDepth_ = 0;            // the registry origin's z, before zooming
  double distance_ = 0;             // of what the view looks at, for zooming
  double startDistance_ = 0;
  bool wholeCopy_ = false;  // the next turn redraws the whole window
  bigtime_t statsSince_ = 0;
  int64_t statsTurns_ = 0;
  double framesPerSecond_ = 0;
  std::unique_ptr<SceneWatchQF> watch_;

  std::mutex requestMutex_;
  std::condition_variable requested_;
  Requests requests_;
};
