// SPDX-License-Identifier: MIT
#include "view/scene_view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "io/interrupt.h"
#include "kit/window.h"
#include "loader/scene_path.h"
#include "scene/lattice_name.h"
#include "view/placement.h"

namespace {

// Each zoom step brings the scene this much nearer (or, out, farther),
// within these distances of what the view looks at.
constexpr double kZoomStep = 0.9;
constexpr double kNearest = 150.0;
constexpr double kFarthest = 30000.0;
// The distance a scene placed as the demo is zoomed from, at least.
constexpr double kLeastDistance = 1000.0;

// The lock of the window a screen stands in, held for the scope; a screen
// in no window (a bitmap) needs none.
class ScreenLockQF {
 public:
  explicit ScreenLockQF(BView* screen) : window_(screen != nullptr ? screen->Window() : nullptr) {
    held_ = window_ == nullptr || window_->Lock();
  }
  ~ScreenLockQF() {
    if (window_ != nullptr && held_) window_->Unlock();
  }
  ScreenLockQF(const ScreenLockQF&) = delete;
  ScreenLockQF& operator=(const ScreenLockQF&) = delete;
  bool Held() const { return held_; }

 private:
  BWindow* window_;
  bool held_;
};

int32_t CountTriangles(const DataQF& scene) {
  int32_t count = 0;
  for (const Entry<TriangleQF>* t = scene.triangles; t != nullptr; t = t->next) ++count;
  return count;
}

Coord Degrees(int degrees) {
  return static_cast<Coord>(((degrees % 360) + 360) % 360);
}

std::vector<Coord> AnglesOf(const std::vector<LatticeQF*>& lattices) {
  std::vector<Coord> angles;
  for (const LatticeQF* l : lattices) angles.insert(angles.end(), {l->angleX, l->angleY, l->angleZ});
  return angles;
}

}  // namespace

std::vector<LatticeQF*> PlaceScene(const ViewSettingsQF& settings, DataQF& scene) {
  std::vector<LatticeQF*> turning;
  if (!settings.chooseTurning) {
    if (LatticeQF* tazu = startup::PlaceScene(scene)) turning.push_back(tazu);
    return turning;
  }
  turning = placement::TurningLattices(scene, settings.turn);
  if (settings.fit) {
    placement::FitScene(scene, turning);
  } else {
    startup::PlaceScene(scene);
  }
  return turning;
}

SceneViewQF::SceneViewQF(const ViewSettingsQF& settings, std::unique_ptr<BBitmap> background,
                         std::unique_ptr<ListenerQF> notes)
    : settings_(settings),
      composer_(settings.width - 1, settings.height - 1, std::move(background), settings.backgroundColor,
                settings.compose ? FrameComposerQF::Composition::kWhole
                                 : FrameComposerQF::Composition::kSurfaceOnly),
      notes_(std::move(notes)),
      pauseAfter_(settings.pauseAfter) {
  composer_.Surface().SetColorMap(settings_.colorMap.get());
  for (int axis = 0; axis < 3; ++axis) viewAngles_[axis] = settings_.startAngles[axis];
  LoadedQF loaded = Load(notes_.get());
  loadFailure_ = loaded.why;
  Adopt(loaded);
}

// A renderer for the view: its threads, and a quit signal ending a frame
// that would not be shown.
std::unique_ptr<RenderQF> SceneViewQF::NewRenderer() const {
  std::unique_ptr<RenderQF> renderer = composer_.NewRenderer();
  // Threads left to the rule are started once the scene's size is known.
  renderer->SetThreads(settings_.threads > 0 ? settings_.threads : 1);
  renderer->SetStopCheck(io::InterruptRequested);
  renderer->SetFocalLength(FocalLengthFor(settings_.width - 1, settings_.height - 1));
  return renderer;
}

SceneViewQF::LoadedQF SceneViewQF::Load(ListenerQF* notes) const {
  LoadedQF loaded;
  loaded.renderer = NewRenderer();
  try {
    loaded.renderer->listener = notes;
    loaded.renderer->limits = settings_.limits;
    const bool read = settings_.sceneText != nullptr
                          ? LoadSceneText(*loaded.renderer, *settings_.sceneText, settings_.texelFolder)
                          : LoadSceneFile(*loaded.renderer, settings_.scene.c_str());
    loaded.renderer->listener = nullptr;
    if (!read) {
      loaded.why =
          (loaded.renderer->loadStatus == FileQF::kCannotOpen ? "cannot read the scene file: "
                                                              : "cannot read the scene file to its end: ") +
          loaded.renderer->loadError;
    }
  } catch (const std::bad_alloc&) {
    // What was loaded goes with the renderer; the view shows a plain frame.
    loaded.renderer = NewRenderer();
    loaded.why = "out of memory while loading the scene";
  }
  loaded.turning = PlaceScene(settings_, *loaded.renderer);
  return loaded;
}

// The start angles, yaw about y, pitch about x and roll about z, from the
// angles the turning lattices were placed at.
void SceneViewQF::TurnTo(const Coord angles[3]) {
  size_t i = 0;
  for (LatticeQF* l : turning_) {
    l->angleX = placedAngles_[i++];
    l->angleY = placedAngles_[i++];
    l->angleZ = placedAngles_[i++];
    l->Rotate(angles[1], angles[0], angles[2]);
  }
  for (int axis = 0; axis < 3; ++axis) viewAngles_[axis] = angles[axis];
}

// Takes the scene in as the one shown; the scene shown before goes.
bool SceneViewQF::Adopt(LoadedQF& loaded) {
  const int32_t triangles = CountTriangles(*loaded.renderer);
  if (!composer_.Adopt(loaded.renderer)) return false;
  triangles_ = triangles;
  if (settings_.threads == 0) {
    Renderer().SetThreads(
        RenderQF::ThreadsWorthStarting(triangles, int64_t{settings_.width} * settings_.height));
  }
  turning_ = std::move(loaded.turning);
  placedAngles_ = AnglesOf(turning_);
  const Coord angles[3] = {viewAngles_[0], viewAngles_[1], viewAngles_[2]};
  TurnTo(angles);
  RenderQF& shown = Renderer();
  placed_.order.clear();
  for (const Entry<TriangleQF>* t = shown.triangles; t != nullptr; t = t->next)
    placed_.order.push_back(t->item);
  placed_.lattices.clear();
  for (const Frame<LatticeQF>* node = shown.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& l = *node->item;
    placed_.lattices.insert(placed_.lattices.end(),
                            {l.origin->sx, l.origin->sy, l.left, l.top, l.right, l.bottom});
  }
  placedDistance_ =
      settings_.fit ? placement::kFitDistance : std::max<double>(shown.origin->wz, kLeastDistance);
  distance_ = placedDistance_;
  if (settings_.zoom != 1.0) ZoomTo(placedDistance_ / settings_.zoom);
  startDepth_ = shown.origin->wz;
  startDistance_ = distance_;
  return true;
}

bool SceneViewQF::NothingTurns() const {
  return turning_.empty() && renderer().lattices != nullptr;
}

std::string SceneViewQF::NothingTurnsWarning() const {
  return "warning: no lattice named \"" +
         (settings_.turn.empty() ? std::string(kTurningLatticeName) : settings_.turn) + "\"; nothing turns";
}

void AppliedQF::Add(const AppliedQF& more) {
  changed = changed || more.changed;
  reloaded = reloaded || more.reloaded;
  steps += more.steps;
  stopped = stopped || more.stopped;
  if (!more.reloadFailure.empty()) reloadFailure = more.reloadFailure;
}

TurnResultQF SceneViewQF::Turn(const ViewRequestsQF& asked, BView* screen) {
  return Advance(Apply(asked, screen), screen);
}

AppliedQF SceneViewQF::Apply(const ViewRequestsQF& asked, BView* screen) {
  AppliedQF applied;
  applied.steps = asked.steps;
  if (asked.togglePause) paused_ = !paused_.load();
  if (asked.reload) {
    applied.reloaded = Reload(&applied.reloadFailure, screen);
    if (applied.reloaded) applied.reloadFailure.clear();
  }
  if (asked.restart) {
    Restart();
    applied.changed = true;
  }
  if (asked.zoom != 0) {
    Zoom(asked.zoom);
    applied.changed = true;
  }
  if (asked.rotateX != 0 || asked.rotateY != 0) {
    const ScreenLockQF lock(screen);
    if (!lock.Held()) {
      applied.stopped = true;
      return applied;
    }
    Rotate(asked.rotateX, asked.rotateY);
    applied.changed = true;
  }
  return applied;
}

TurnResultQF SceneViewQF::Advance(const AppliedQF& applied, BView* screen) {
  TurnResultQF result;
  result.reloaded = applied.reloaded;
  result.reloadFailure = applied.reloadFailure;
  if (applied.stopped) return result;
  // A scene placed again shows at once where it stands; it turns from the
  // next turn on, unless a step was asked for.
  const bool placed = freshScene_;
  if (placed) {
    if (!DrawPlaced(screen)) return result;
    result.frames = 2;
  }
  const bool turn = placed ? applied.steps > 0 : !paused_ || applied.steps > 0;
  if (!turn) return result;
  {
    const ScreenLockQF lock(screen);
    if (!lock.Held()) return result;
    TurnLattices();
    ++turns_;
    result.turned = true;
  }
  if (DrawFrames(1, screen)) ++result.frames;
  if (pauseAfter_ > 0 && --pauseAfter_ == 0) paused_ = true;
  return result;
}

// A frame composes the rectangles of the frame before it, and a scene
// placed afresh has none yet: its first frame finds what to compose, the
// second composes it, and the screen takes the second whole.
bool SceneViewQF::DrawPlaced(BView* screen) {
  composer_.CopyWholeNext();
  if (io::InterruptRequested() || !composer_.Draw() || !composer_.Draw()) return false;
  freshScene_ = false;
  redrawn_ = true;
  if (screen == nullptr) return true;
  const ScreenLockQF lock(screen);
  if (!lock.Held()) return false;
  composer_.Copy(*screen);
  return true;
}

bool SceneViewQF::DrawFrames(int count, BView* screen) {
  for (int frame = 0; frame < count; ++frame) {
    // A quit signal: the frame would not be shown.
    if (io::InterruptRequested()) return false;
    if (!composer_.Draw()) return false;
    if (screen == nullptr) continue;
    const ScreenLockQF lock(screen);
    if (!lock.Held()) return false;
    composer_.Copy(*screen);
  }
  return true;
}

void SceneViewQF::TurnLattices() {
  for (LatticeQF* l : turning_) l->Rotate(settings_.spin[0], settings_.spin[1], settings_.spin[2]);
}

void SceneViewQF::Rotate(int ax, int ay) {
  StartAfresh();
  for (LatticeQF* l : turning_) l->Rotate(Degrees(ax), Degrees(ay), 0);
  viewAngles_[0] = Degrees(viewAngles_[0] + ay);
  viewAngles_[1] = Degrees(viewAngles_[1] + ax);
}

void SceneViewQF::Zoom(int steps) {
  StartAfresh();
  ZoomTo(distance_ * std::pow(kZoomStep, steps));
}

// Every frame carries the painter's order on from the one before, so a
// view turned and zoomed by hand would show frames that no options could
// give again. Where the pose changes by hand the view starts afresh: the
// turns run so far go into the start angles, the count starts again and
// the triangles take the order of the placed scene, as a scene placed at
// this pose has them. From here on Pose() draws every frame this view
// draws.
void SceneViewQF::StartAfresh() {
  FoldTurns();
  AsPlaced();
}

// The turns run so far taken into the start angles.
void SceneViewQF::FoldTurns() {
  const int64_t turned = turns_ % 360;
  const Coord* spin = settings_.spin;
  viewAngles_[0] = Degrees(static_cast<int>(viewAngles_[0] + turned * spin[1] % 360));
  viewAngles_[1] = Degrees(static_cast<int>(viewAngles_[1] + turned * spin[0] % 360));
  viewAngles_[2] = Degrees(static_cast<int>(viewAngles_[2] + turned * spin[2] % 360));
  turns_ = 0;
}

// What the frames to come follow from, as the placed scene had it: the
// painter's order, no clip polygons, the lattices' origins where no frame
// has projected them and their rectangles; and the first frames to come
// are two, the first copied whole, as a scene placed afresh draws them.
void SceneViewQF::AsPlaced() {
  RenderQF& shown = Renderer();
  size_t i = 0;
  for (Entry<TriangleQF>* t = shown.triangles; t != nullptr && i < placed_.order.size(); t = t->next) {
    t->item = placed_.order[i++];
    t->item->clipCount = 0;
  }
  i = 0;
  for (Frame<LatticeQF>* node = shown.lattices; node != nullptr && i + 6 <= placed_.lattices.size();
       node = node->Next(), i += 6) {
    LatticeQF& l = *node->item;
    l.ForgetCovered();
    l.origin->sx = placed_.lattices[i];
    l.origin->sy = placed_.lattices[i + 1];
    l.left = placed_.lattices[i + 2];
    l.top = placed_.lattices[i + 3];
    l.right = placed_.lattices[i + 4];
    l.bottom = placed_.lattices[i + 5];
  }
  freshScene_ = true;
}

// Moves the scene along the view to about `to` from the viewer, within
// kNearest and kFarthest, in whole units.
void SceneViewQF::ZoomTo(double to) {
  const auto move = static_cast<Coord>(std::lround(std::clamp(to, kNearest, kFarthest) - distance_));
  if (move == 0) return;
  Renderer().MorphQF::Translate(0, 0, move);
  distance_ += move;
}

void SceneViewQF::TakeState(ViewStateQF* state) const {
  state->order.clear();
  state->rectangles.clear();
  const RenderQF& shown = renderer();
  for (const Entry<TriangleQF>* t = shown.triangles; t != nullptr; t = t->next)
    state->order.push_back(t->item);
  for (const Frame<LatticeQF>* node = shown.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& l = *node->item;
    state->rectangles.insert(state->rectangles.end(), {l.left, l.top, l.right, l.bottom});
  }
}

ViewPoseQF SceneViewQF::Pose() const {
  ViewPoseQF pose;
  for (int axis = 0; axis < 3; ++axis) pose.startAngles[axis] = viewAngles_[axis];
  pose.zoom = distance_ > 0 ? placedDistance_ / distance_ : 1.0;
  pose.turns = turns_;
  pose.redrawn = redrawn_;
  return pose;
}

void SceneViewQF::Restart() {
  TurnTo(settings_.startAngles);
  RenderQF& shown = Renderer();
  shown.MorphQF::Translate(0, 0, static_cast<Coord>(startDepth_ - shown.origin->wz));
  distance_ = startDistance_;
  turns_ = 0;
  AsPlaced();
}

bool SceneViewQF::Reload(std::string* why, BView* screen) {
  LoadedQF loaded = Load(notes_.get());
  if (!loaded.why.empty() || loaded.renderer->triangles == nullptr) {
    *why = loaded.why.empty() ? "holds no triangles" : loaded.why;
    return false;
  }
  const double distance = distance_;
  {
    const ScreenLockQF lock(screen);
    // The scene loaded again stands where the one shown stood: at the
    // pose reached, counted afresh.
    const Coord angles[3] = {viewAngles_[0], viewAngles_[1], viewAngles_[2]};
    const int64_t turns = turns_;
    FoldTurns();
    if (!lock.Held() || !Adopt(loaded)) {
      for (int axis = 0; axis < 3; ++axis) viewAngles_[axis] = angles[axis];
      turns_ = turns;
      why->clear();
      return false;
    }
    const auto move = static_cast<Coord>(std::lround(distance - distance_));
    Renderer().MorphQF::Translate(0, 0, move);
    distance_ += move;
  }
  freshScene_ = true;
  return true;
}
