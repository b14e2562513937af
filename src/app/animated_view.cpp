// SPDX-License-Identifier: MIT
#include "app/animated_view.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "app/scene_watch.h"
#include "app/texel_files.h"
#include "io/input_file.h"
#include "io/interrupt.h"
#include "kit/color_map.h"
#include "kit/draw_bitmap.h"
#include "kit/window.h"
#include "loader/load_messages.h"
#include "loader/scene_path.h"
#include "platform/png/png_writer.h"
#include "platform/translation/translation_utils.h"
#include "render/placement.h"

namespace {

// After its last turn the animation thread waits this long before it ends.
constexpr bigtime_t kLastTurnPause = 30000;
// A paused view looks at its requests and its watch this often.
constexpr auto kPausedPoll = std::chrono::milliseconds(20);
// Each zoom step brings the scene this much nearer (or, out, farther).
constexpr double kZoomStep = 0.9;
constexpr double kNearest = 150.0;
constexpr double kFarthest = 30000.0;

BRect RectOf(const LatticeQF& lattice) {
  return {static_cast<float>(lattice.left), static_cast<float>(lattice.top),
          static_cast<float>(lattice.right), static_cast<float>(lattice.bottom)};
}

BBitmap* PlainBitmap(BRect bounds, uint32_t color) {
  auto* plain = new BBitmap(bounds, B_RGB32);
  FillRect32(*plain, {0, 0, plain->PixelWidth() - 1, plain->PixelHeight() - 1}, color);
  return plain;
}

// Copies the pixels both 32-bit bitmaps hold, row by row from the top left.
void CopyPixels(const BBitmap& from, BBitmap& to) {
  if (from.ColorSpace() != B_RGB32 || to.ColorSpace() != B_RGB32) return;
  const int32_t rows = std::min(from.PixelHeight(), to.PixelHeight());
  const auto bytes = static_cast<size_t>(std::min(from.BytesPerRow(), to.BytesPerRow()));
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(to.Bits()) + static_cast<size_t>(y) * to.BytesPerRow(),
                static_cast<const uint8_t*>(from.Bits()) + static_cast<size_t>(y) * from.BytesPerRow(),
                bytes);
  }
}

int32_t CountTriangles(const DataQF& scene) {
  int32_t count = 0;
  for (const Entry<TriangleQF>* t = scene.triangles; t != nullptr; t = t->next) ++count;
  return count;
}

}  // namespace

ViewQF::ViewQF(BRect frame, const char* name) : ViewQF(frame, name, Settings()) {}

ViewQF::ViewQF(BRect frame, const char* name, Settings settings)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED), settings_(std::move(settings)) {
  const BRect r(0, 0, frame.Width() - 1, frame.Height() - 1);
  renderBitmap = new BBitmap(r, B_CMAP8, true, true);
  composeBitmap = new BBitmap(r, B_RGB32, true, true);

  if (settings_.background.empty()) {
    background = PlainBitmap(r, settings_.backgroundColor);
  } else {
    std::string error;
    try {
      background = ReadImageFile(settings_.background.c_str(), settings_.limits.backgroundBytes,
                                 settings_.limits.backgroundPixels, &error);
    } catch (const std::bad_alloc&) {
      error = "out of memory while decoding it";
    }
    if (background == nullptr) {
      Say(settings_.background, error + "; the background is plain");
      background = PlainBitmap(r, settings_.backgroundColor);
    }
  }
  // An image smaller than the view is repeated over it here, as the window
  // repeats it beneath the view: each turn then restores, under the
  // lattices' last rectangles, the backdrop the window shows there.
  if (background->PixelWidth() < composeBitmap->PixelWidth() ||
      background->PixelHeight() < composeBitmap->PixelHeight()) {
    auto* tiled = new BBitmap(frame.OffsetToCopy(0, 0), B_RGB32);
    TileBitmap(*background, *tiled);
    delete background;
    background = tiled;
  }
  CopyPixels(*background, *composeBitmap);

  Scene scene;
  std::string why;
  if (!LoadScene(&scene, &why)) {
    Say(settings_.scene, why + "; nothing turns");
    loadFailure_ = why;
  }
  PlaceScene(&scene);
  Adopt(std::move(scene));
  paused_ = false;
  pauseAfter_ = settings_.paused ? 2 : -1;
}

ViewQF::~ViewQF() {
  StopThread();
  composeBitmap->RemoveChild(renderer);
  if (settings_.freeSceneOnClose) delete renderer;
  delete renderBitmap;
  delete composeBitmap;
  delete background;
}

void ViewQF::Say(const std::string& file, const std::string& message) const {
  std::fprintf(stderr, "%s: %s: %s\n", settings_.program.c_str(), file.c_str(), message.c_str());
}

bool ViewQF::LoadScene(Scene* scene, std::string* why) {
  const BRect r(0, 0, renderBitmap->Bounds().Width(), renderBitmap->Bounds().Height());
  scene->renderer = std::make_unique<RenderQF>(r, kRendererName, renderBitmap);
  scene->renderer->SetThreads(settings_.threads);
  io::InputFile check;
  if (!check.Open(settings_.scene.c_str(), settings_.limits.sceneBytes)) {
    *why = "cannot read the scene file: " + SceneOpenError(check);
    return false;
  }
  check.Close();
  try {
    // Texel files that cannot be read and limits hit are told, not lost.
    LoadNoteWriterQF notes(settings_.program + ": ", settings_.scene, std::cerr);
    scene->renderer->listener = &notes;
    scene->renderer->limits = settings_.limits;
    const bool loaded = LoadSceneFile(*scene->renderer, settings_.scene.c_str());
    scene->renderer->listener = nullptr;
    if (!loaded) {
      *why = "cannot read the scene file to its end: " + scene->renderer->loadError;
      return false;
    }
  } catch (const std::bad_alloc&) {
    // What was loaded goes with the renderer; the view shows a plain frame.
    scene->renderer = std::make_unique<RenderQF>(r, kRendererName, renderBitmap);
    *why = "out of memory while loading the scene";
    return false;
  }
  scene->triangles = CountTriangles(*scene->renderer);
  if (settings_.watch) scene->texelFiles = TexelFilesOf(settings_.scene);
  return true;
}

std::vector<LatticeQF*> ViewQF::Place(const Settings& settings, DataQF& scene) {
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

void ViewQF::TurnAll(const Settings& settings, const std::vector<LatticeQF*>& turning) {
  for (LatticeQF* l : turning) l->Rotate(settings.spin[0], settings.spin[1], settings.spin[2]);
}

void ViewQF::PlaceScene(Scene* scene) {
  scene->turning = Place(settings_, *scene->renderer);
  if (scene->turning.empty() && scene->renderer->lattices != nullptr) {
    Say(settings_.scene, "warning: no lattice named \"" +
                             (settings_.turn.empty() ? std::string(kLatticeName) : settings_.turn) +
                             "\"; nothing turns");
  }
}

// Takes the scene in as the one shown. The old renderer, if any, goes.
void ViewQF::Adopt(Scene&& scene) {
  if (renderer != nullptr) {
    composeBitmap->RemoveChild(renderer);
    delete renderer;
  }
  renderer = scene.renderer.release();
  composeBitmap->AddChild(renderer);
  turning = std::move(scene.turning);
  lattice = turning.empty() ? nullptr : turning.front();
  triangles_ = scene.triangles;
  texelFiles_ = std::move(scene.texelFiles);
  startAngles_.clear();
  for (const LatticeQF* l : turning)
    startAngles_.insert(startAngles_.end(), {l->angleX, l->angleY, l->angleZ});
  startDepth_ = renderer->origin->wz;
  distance_ = settings_.fit ? placement::kFitDistance : std::max<double>(renderer->origin->wz, 1000.0);
  startDistance_ = distance_;
  if (watch_ != nullptr) watch_->Watch(WatchedFiles());
}

std::vector<std::string> ViewQF::WatchedFiles() const {
  std::vector<std::string> files{settings_.scene};
  files.insert(files.end(), texelFiles_.begin(), texelFiles_.end());
  return files;
}

void ViewQF::MessageReceived(BMessage* message) {
  BView::MessageReceived(message);
}

void ViewQF::AttachedToWindow() {
  const BRect r = background->Bounds().OffsetToCopy(0, 0);
  SetViewBitmap(background, r, r, B_FOLLOW_TOP | B_FOLLOW_LEFT, B_TILE_BITMAP);
  if (settings_.watch && watch_ == nullptr) {
    watch_ = std::make_unique<SceneWatchQF>(WatchedFiles());
    if (!watch_->Working())
      Say(settings_.scene, "cannot watch it for changes: " + std::string(std::strerror(errno)));
  }
  if (!settings_.animate) return;
  thread = spawn_thread(ThreadEntry, kThreadName, B_DISPLAY_PRIORITY, this);
  resume_thread(thread);
}

// The orderly stop: the loop ends after its turn, and the window's lock,
// which the closing window no longer grants, cannot hold it up.
void ViewQF::DetachedFromWindow() {
  StopThread();
}

void ViewQF::StopThread() {
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    running = false;
  }
  requested_.notify_all();
  if (thread >= 0) {
    wait_for_thread(thread, nullptr);
    thread = -1;
  }
}

void ViewQF::Draw(BRect) {
  if (running) return;
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  DrawBitmap(composeBitmap, BPoint(0, 0));
  window->Unlock();
}

int32_t ViewQF::ThreadEntry(void* data) {
  return static_cast<ViewQF*>(data)->ThreadProcess();
}

int32_t ViewQF::ThreadProcess() {
  // A quit signal stops the turns at once; the window closes after it.
  while (running && !io::InterruptRequested()) {
    if (paused_) WaitForRequests();
    if (!running) break;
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
  while (running && !requests_.Any()) {
    if (watch_ != nullptr) {
      lock.unlock();
      const bool changed = watch_->Changed();
      lock.lock();
      if (changed) {
        requests_.reload = true;
        break;
      }
    }
    requested_.wait_for(lock, kPausedPoll);
  }
}

void ViewQF::Request(const Requests& requests) {
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    requests_.togglePause = requests_.togglePause != requests.togglePause;
    requests_.steps += requests.steps;
    requests_.rotateX += requests.rotateX;
    requests_.rotateY += requests.rotateY;
    requests_.zoom += requests.zoom;
    requests_.restart = requests_.restart || requests.restart;
    requests_.reload = requests_.reload || requests.reload;
    requests_.screenshot = requests_.screenshot || requests.screenshot;
    requests_.toggleStats = requests_.toggleStats != requests.toggleStats;
  }
  requested_.notify_all();
}

void ViewQF::Turn() {
  BWindow* window = Window();
  if (window == nullptr) return;

  Requests asked;
  {
    const std::lock_guard<std::mutex> lock(requestMutex_);
    asked = requests_;
    requests_ = Requests();
  }
  if (watch_ != nullptr && watch_->Changed()) asked.reload = true;

  if (asked.screenshot) Screenshot();
  if (asked.togglePause) paused_ = !paused_.load();
  if (asked.toggleStats) {
    stats_ = !stats_;
    statsSince_ = system_time();
    statsTurns_ = 0;
    UpdateTitle();
  }
  bool changed = false;
  bool reloaded = false;
  if (asked.reload) reloaded = Reload();
  if (asked.restart) {
    Restart();
    changed = true;
  }
  if (asked.zoom != 0) {
    Zoom(asked.zoom);
    changed = true;
  }
  if (asked.rotateX != 0 || asked.rotateY != 0) {
    if (!window->Lock()) return;
    RotateTurning(asked.rotateX, asked.rotateY);
    window->Unlock();
    changed = true;
  }

  const bool turn = !paused_ || asked.steps > 0;
  if (!turn && !changed && !reloaded) return;

  if (turn) {
    if (!window->Lock()) return;
    TurnLattices();
    window->Unlock();
    ++turns_;
  }
  // A frame composes the rectangles of the frame before it. A new scene has
  // none yet, and a still one that moved has the old ones: a second frame
  // puts what moved where it now is.
  const int frames = reloaded || (changed && !turn) ? 2 : 1;
  for (int frame = 0; frame < frames; ++frame) {
    if (io::InterruptRequested()) break;
    if (composeBitmap->Lock()) {
      Refresh();
      if (renderBitmap->Lock()) {
        renderer->Render();
        renderer->Sync();
        renderBitmap->Unlock();
      }
      Render();
      composeBitmap->Unlock();
    }
    if (window->Lock()) {
      Copy();
      window->Unlock();
    }
  }

  if (pauseAfter_ > 0 && --pauseAfter_ == 0) paused_ = true;
  if (stats_) {
    ++statsTurns_;
    const bigtime_t now = system_time();
    if (now - statsSince_ >= 500000) {
      framesPerSecond_ = static_cast<double>(statsTurns_) * 1e6 / static_cast<double>(now - statsSince_);
      statsSince_ = now;
      statsTurns_ = 0;
      UpdateTitle();
    }
  }
}

void ViewQF::TurnLattices() {
  TurnAll(settings_, turning);
}

void ViewQF::RotateTurning(int ax, int ay) {
  const auto degrees = [](int d) { return static_cast<Coord>(((d % 360) + 360) % 360); };
  for (LatticeQF* l : turning) l->Rotate(degrees(ax), degrees(ay), 0);
}

void ViewQF::Zoom(int steps) {
  const double to = std::clamp(distance_ * std::pow(kZoomStep, steps), kNearest, kFarthest);
  const auto move = static_cast<Coord>(std::lround(to - distance_));
  if (move == 0) return;
  renderer->MorphQF::Translate(0, 0, move);
  distance_ += move;
}

void ViewQF::Restart() {
  size_t i = 0;
  for (LatticeQF* l : turning) {
    l->angleX = startAngles_[i++];
    l->angleY = startAngles_[i++];
    l->angleZ = startAngles_[i++];
  }
  const auto back = static_cast<Coord>(startDepth_ - renderer->origin->wz);
  renderer->MorphQF::Translate(0, 0, back);
  distance_ = startDistance_;
  turns_ = 0;
  wholeCopy_ = true;
}

// Loads the scene again and shows it with the turning lattices at their
// angles and the zoom as they were. A scene that cannot be loaded leaves
// the one on the screen, and says why.
bool ViewQF::Reload() {
  Scene scene;
  std::string why;
  if (!LoadScene(&scene, &why) || scene.triangles == 0) {
    if (why.empty()) why = "holds no triangles";
    reloadFailure_ = why;
    Say(settings_.scene, why + "; the last good scene stays");
    UpdateTitle();
    return false;
  }
  PlaceScene(&scene);
  std::vector<Coord> angles;
  for (const LatticeQF* l : turning) angles.insert(angles.end(), {l->angleX, l->angleY, l->angleZ});
  const double distance = distance_;
  BWindow* window = Window();
  if (!window->Lock()) return false;
  if (composeBitmap->Lock()) {
    Adopt(std::move(scene));
    composeBitmap->Unlock();
  }
  for (size_t i = 0; i < turning.size() && 3 * i + 2 < angles.size(); ++i) {
    turning[i]->angleX = angles[3 * i];
    turning[i]->angleY = angles[3 * i + 1];
    turning[i]->angleZ = angles[3 * i + 2];
  }
  const auto move = static_cast<Coord>(std::lround(distance - distance_));
  renderer->MorphQF::Translate(0, 0, move);
  distance_ += move;
  window->Unlock();
  wholeCopy_ = true;
  reloadFailure_.clear();
  std::fprintf(stderr, "%s: %s: reloaded\n", settings_.program.c_str(), settings_.scene.c_str());
  UpdateTitle();
  return true;
}

void ViewQF::Screenshot() {
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  BBitmap shot(window->Screen().Bounds(), B_RGB32);
  CopyPixels(window->Screen(), shot);
  window->Unlock();
  std::string name = "quillfen-" + std::to_string(turns_) + ".png";
  for (int n = 2; access(name.c_str(), F_OK) == 0 && n < 1000; ++n)
    name = "quillfen-" + std::to_string(turns_) + "-" + std::to_string(n) + ".png";
  std::string error;
  if (!WritePng(shot, name.c_str(), &error)) {
    Say(name, "cannot write the screenshot: " + error);
    return;
  }
  std::printf("%s\n", name.c_str());
  std::fflush(stdout);
}

void ViewQF::UpdateTitle() {
  BWindow* window = Window();
  if (window == nullptr) return;
  std::string title = settings_.title;
  if (stats_) {
    char text[96];
    std::snprintf(text, sizeof text, " - %.1f fps, %d triangles", framesPerSecond_,
                  static_cast<int>(triangles_));
    title += text;
  }
  if (!reloadFailure_.empty()) title += " - reload failed: " + reloadFailure_;
  window->SetTitle(title.c_str());
}

void ViewQF::Refresh() {
  renderer->SetDrawingMode(B_OP_COPY);
  if (wholeCopy_) CopyPixels(*background, *composeBitmap);
  for (::Frame<LatticeQF>* node = renderer->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    renderer->DrawBitmap(background, rect, rect);
    node->item->Bounds();
  }
}

void ViewQF::Render() {
  renderer->SetDrawingMode(B_OP_OVER);
  for (::Frame<LatticeQF>* node = renderer->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    renderer->DrawBitmap(renderBitmap, rect, rect);
  }
}

void ViewQF::Copy() {
  SetDrawingMode(B_OP_COPY);
  if (wholeCopy_) {
    wholeCopy_ = false;
    DrawBitmap(composeBitmap, BPoint(0, 0));
    return;
  }
  for (::Frame<LatticeQF>* node = renderer->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    DrawBitmap(composeBitmap, rect, rect);
  }
}
