// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "kit/view.h"
#include "loader/listener.h"
#include "loader/texel_files.h"
#include "render/render.h"
#include "view/frame_composer.h"
#include "view/view_settings.h"

// What one turn of a view is asked to do besides turning. Every control of
// the viewer and of the page is one of these, so the two cannot drift.
struct ViewRequestsQF {
  bool togglePause = false;
  int steps = 0;    // turns while paused
  int rotateX = 0;  // degrees about x and y for the turning lattices
  int rotateY = 0;
  int zoom = 0;  // steps in (positive) or out
  bool restart = false;
  bool reload = false;

  bool Any() const {
    return togglePause || steps != 0 || rotateX != 0 || rotateY != 0 || zoom != 0 || restart || reload;
  }
};

// What the requests of a turn did before its turn: whether the pose
// changed or the scene was reloaded (so that the frames come two at a
// time), and the steps asked for while paused. Requests applied at once, as
// keys come, add up until the turn.
struct AppliedQF {
  bool changed = false;
  bool reloaded = false;
  int steps = 0;
  bool stopped = false;       // the screen's window closed: no turn follows
  std::string reloadFailure;  // why a reload that was asked for failed
  void Add(const AppliedQF& more);
};

// Where a view stands, as its options say it: the start angles and the
// zoom of a scene placed afresh, and the turns run since. redrawn: the
// view was placed again (a key moved it, or the scene was reloaded) and
// drew the placed scene twice before those turns (DrawPlaced, --redraw).
// A fresh view with these settings draws the frames this view draws.
struct ViewPoseQF {
  Coord startAngles[3] = {0, 0, 0};  // yaw, pitch, roll
  double zoom = 1.0;
  int64_t turns = 0;
  bool redrawn = false;
};

// What decides the frames to come besides the angles, taken whole: the
// painter's order of the scene's triangles, which each frame carries on
// from the one before, and the lattices' rectangles. Two equal states at
// the same angles give the same frames from there on.
struct ViewStateQF {
  std::vector<const TriangleQF*> order;
  std::vector<int32_t> rectangles;  // left, top, right, bottom of each lattice
  bool operator==(const ViewStateQF& other) const {
    return order == other.order && rectangles == other.rectangles;
  }
};

// What a turn did.
struct TurnResultQF {
  bool turned = false;  // the turning lattices turned
  int frames = 0;       // frames drawn
  bool reloaded = false;
  std::string reloadFailure;  // why a reload that was asked for failed
};

// A view of a scene: the scene loaded and placed, the lattices that turn,
// the pose (their angles and the zoom) and the turn count, and the frame
// composed over the background. The window, `qf render`, `qf bench` and the
// page are front ends over it: they read their input, hand it over as
// requests and show the frames; the view does the rest, the same way for
// all of them.
//
// A turn: the requests (pause, reload, restart, zoom, rotate), the turn of
// the turning lattices by the spin unless paused, then the frame - restore
// the background under every lattice's last rectangle and recompute the
// rectangles, render, lay the surface over the compose bitmap - and the copy
// of the rectangles to the screen. A screen that stands in a window is
// drawn on under the window's lock, which is also held around every change
// of the lattices' angles; the compose bitmap's lock is held around the
// frame and the render bitmap's inside it, and never together with the
// window's.
class SceneViewQF {
 public:
  // A view of the settings' size over background (null: the plain colour
  // of the settings). Loads the scene, telling notes what this load and
  // every reload keep out (may be null), and places it.
  SceneViewQF(const ViewSettingsQF& settings, std::unique_ptr<BBitmap> background,
              std::unique_ptr<ListenerQF> notes);
  SceneViewQF(const SceneViewQF&) = delete;
  SceneViewQF& operator=(const SceneViewQF&) = delete;

  // One turn with what the controls asked for; screen, when not null,
  // takes the copies. It is Apply, then Advance.
  TurnResultQF Turn(const ViewRequestsQF& asked, BView* screen);
  // The requests carried out: pause, reload, restart, zoom, rotate.
  AppliedQF Apply(const ViewRequestsQF& asked, BView* screen);
  // The rest of the turn. A view placed again (what was applied moved it
  // or reloaded the scene) draws the placed scene (DrawPlaced) and turns
  // only for a step; any other turns the lattices and draws one frame
  // unless it is paused and no step was asked for.
  TurnResultQF Advance(const AppliedQF& applied, BView* screen);

  // The operations a turn carries out, for a front end that runs them
  // itself. Each changes what the next frame shows; DrawFrames shows it.
  // Rotate, Zoom and Restart move the view by hand, which places the scene
  // again where it then stands: the turns run so far go into the start
  // angles, the count starts again, and the painter's order and the rest of
  // what frames carry on from one to the next are the placed scene's, so
  // that options can give every frame from there on (Pose).
  void TurnLattices();
  void Rotate(int ax, int ay);
  void Zoom(int steps);
  void Restart();
  // Loads the scene file again (the one the settings name, or a new path
  // given to SetScenePath) and places it at the pose and the zoom shown,
  // its turns counted afresh (as Rotate does). A scene that cannot be read or holds
  // no triangles leaves the one shown; false with *why (empty when the
  // screen's window closed in between).
  bool Reload(std::string* why, BView* screen);
  void SetScenePath(const std::string& path) { settings_.scene = path; }
  // Draws count frames and copies each to screen (when not null); false
  // when a lock could not be had.
  bool DrawFrames(int count, BView* screen);
  // Draws the scene as placed twice without a turn, the screen taking the
  // second frame whole: the first frame of a scene placed afresh finds the
  // rectangles the second composes.
  bool DrawPlaced(BView* screen);

  // Why the scene could not be loaded whole ("cannot read the scene file:
  // CAUSE" and the like); empty when it was.
  const std::string& LoadFailure() const { return loadFailure_; }
  // The scene has lattices, but none of them turns.
  bool NothingTurns() const;
  // "warning: no lattice named "NAME"; nothing turns", for NothingTurns.
  std::string NothingTurnsWarning() const;

  // The pose shown, as options can give it again.
  ViewPoseQF Pose() const;
  // The state the next frames follow from (a turntable turns until it
  // comes back to one it had).
  void TakeState(ViewStateQF* state) const;
  // Turns since the start or the last restart; the pause. Paused may be
  // asked from any thread.
  int64_t Turns() const { return turns_; }
  bool Paused() const { return paused_.load(); }
  int32_t Triangles() const { return triangles_; }
  const ViewSettingsQF& Settings() const { return settings_; }
  // The texel files the scene names, as its load found them.
  const std::vector<TexelFileQF>& TexelFiles() const { return renderer().texelFiles.List(); }
  const std::vector<LatticeQF*>& Turning() const { return turning_; }

  FrameComposerQF& Composer() { return composer_; }
  const FrameComposerQF& Composer() const { return composer_; }
  RenderQF& Renderer() { return composer_.Renderer(); }

 private:
  // A scene loaded and placed, not shown yet.
  struct LoadedQF {
    std::unique_ptr<RenderQF> renderer;
    std::vector<LatticeQF*> turning;
    std::string why;  // the load failed
  };

  std::unique_ptr<RenderQF> NewRenderer() const;
  void ZoomTo(double to);
  void TurnTo(const Coord angles[3]);
  void StartAfresh();
  void FoldTurns();
  void AsPlaced();
  LoadedQF Load(ListenerQF* notes) const;
  // False when the composer could not take the scene in.
  bool Adopt(LoadedQF& loaded);
  const RenderQF& renderer() const { return composer_.Renderer(); }

  ViewSettingsQF settings_;
  FrameComposerQF composer_;
  std::unique_ptr<ListenerQF> notes_;
  std::vector<LatticeQF*> turning_;
  std::string loadFailure_;
  int32_t triangles_ = 0;

  int64_t turns_ = 0;
  std::atomic<bool> paused_{false};
  int pauseAfter_ = 0;               // turns before the pause the settings ask for
  bool freshScene_ = false;          // placed again: the next turn draws it as placed
  std::vector<Coord> placedAngles_;  // x, y, z of each turning lattice as placed
  // The start angles (yaw, pitch, roll) the turns are counted from.
  Coord viewAngles_[3] = {0, 0, 0};
  // What the placed scene's frames followed from (AsPlaced).
  struct PlacedQF {
    std::vector<TriangleQF*> order;
    std::vector<Coord> lattices;  // origin x, y and rectangle of each
  } placed_;
  Coord startDepth_ = 0;  // the registry origin's z, before zooming
  double distance_ = 0;   // of what the view looks at, for zooming
  double startDistance_ = 0;
  double placedDistance_ = 0;  // before the settings' zoom
  bool redrawn_ = false;
};

// Places a freshly loaded scene as the settings say - the start-up
// placement, or fitted to the view - and returns the lattices that turn.
std::vector<LatticeQF*> PlaceScene(const ViewSettingsQF& settings, DataQF& scene);
