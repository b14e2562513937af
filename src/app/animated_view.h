#pragma once

#include <atomic>
#include <cstdint>

#include "kit/bitmap.h"
#include "kit/kernel.h"
#include "kit/view.h"
#include "render/render.h"
#include "render/startup.h"

// The animated scene view: the window's one view. It shows the background
// photograph and, laid over it, the scene the renderer draws, while the
// lattice "Tazu" turns on the animation thread "QFAnimate".
//
// A turn: turn the lattice (under the window's lock); restore the background
// under every lattice's last rectangle and recompute the rectangles, render,
// lay the 8-bit surface over the compose bitmap inside the rectangles (under
// the compose bitmap's lock, the render bitmap's lock inside it around the
// render); copy the rectangles to the window (under the window's lock).
class ViewQF : public BView {
 public:
  static constexpr const char* kBackgroundFile = startup::kBackgroundFile;
  static constexpr const char* kSceneFile = startup::kSceneFile;
  static constexpr const char* kLatticeName = startup::kAnimatedLattice;
  static constexpr const char* kRendererName = "RenderQF";
  static constexpr const char* kThreadName = "QFAnimate";

  // Where the view takes its files from, and whether it runs its own thread.
  // The viewer keeps the defaults; `qf render --png` names its files and runs
  // the turns itself, one after the other, with Turn.
  struct Settings {
    const char* background = kBackgroundFile;
    const char* scene = kSceneFile;
    bool animate = true;
  };

  ViewQF(BRect frame, const char* name);
  ViewQF(BRect frame, const char* name, const Settings& settings);
  ~ViewQF() override;

  void MessageReceived(BMessage* message) override;
  void AttachedToWindow() override;
  void DetachedFromWindow() override;
  void Draw(BRect updateRect) override;

  static int32_t ThreadEntry(void* data);
  int32_t ThreadProcess();
  // One turn of the animation loop.
  void Turn();

  void Refresh();
  void Render();
  void Copy();

  thread_id thread = -1;
  std::atomic<bool> running{true};
  BBitmap* renderBitmap = nullptr;
  BBitmap* composeBitmap = nullptr;
  BBitmap* background = nullptr;
  RenderQF* renderer = nullptr;
  LatticeQF* lattice = nullptr;

 private:
  bool animate_;

  void StopThread();
};
