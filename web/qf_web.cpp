// SPDX-License-Identifier: MIT
// The page's side of QuillFen: exported functions over the core and the kit
// that web/quillfen.js calls. The page owns the canvas, the clock, the keys
// and the pointer, fetches the files into the module's file system and
// decodes the background; here the scene is loaded, turned and composed
// exactly as the desktop view does it (FrameComposerQF), and the screen is
// handed back as RGBA bytes for the canvas.
//
// Single-threaded: nothing here starts a thread, so the kit's locks are
// never contended and the page needs no isolation headers to run.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/color_map.h"
#include "kit/draw_bitmap.h"
#include "loader/load_messages.h"
#include "loader/scene_path.h"
#include "render/frame_composer.h"
#include "render/placement.h"
#include "render/startup.h"
#include "scene/lattice.h"

namespace {

constexpr int32_t kWidth = startup::kSurfaceWidth;
constexpr int32_t kHeight = startup::kSurfaceHeight;

// Each zoom step brings the scene this much nearer (or, out, farther), as
// on the desktop.
constexpr double kZoomStep = 0.9;
constexpr double kNearest = 150.0;
constexpr double kFarthest = 30000.0;
// The most pixels a background may have, as on the desktop.
constexpr int64_t kMaxBackgroundPixels = int64_t{1} << 26;

struct PageQF {
  std::unique_ptr<BBitmap> background;  // the page's decoded background, kept across loads
  std::unique_ptr<FrameComposerQF> composer;
  std::vector<LatticeQF*> turning;
  // How the scene is placed and turned, as the desktop's settings say it.
  bool fit = false;
  bool chooseTurning = false;
  std::string turn;
  Coord spin[3] = {1, 2, 1};
  // What a restart goes back to, and how far the view looks, for zooming.
  std::vector<Coord> startAngles;
  Coord startDepth = 0;
  double distance = 0;
  double startDistance = 0;
  std::vector<uint8_t> canvas = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);
  std::string messages;
  std::string texelNames;
  int32_t turns = 0;        // since opening or the last restart
  bool freshScene = false;  // reloaded: the next turn draws two frames
};

PageQF& Page() {
  static PageQF page;
  return page;
}

// Loads the scene at path from its own folder, so that messages name its
// texel files as the page's user knows them (as when qf runs in the
// scene's folder), not by the module's file system.
bool LoadInFolder(FileQF& scene, const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return LoadSceneFile(scene, path.c_str());
  char before[1024];
  if (getcwd(before, sizeof before) == nullptr) std::strcpy(before, "/");
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  if (chdir(folder.c_str()) != 0) return LoadSceneFile(scene, path.c_str());
  const bool loaded = LoadSceneFile(scene, path.c_str() + slash + 1);
  static_cast<void>(chdir(before));
  return loaded;
}

// Names the texel files a scene reads, as its loader reads them.
class TexelNamesQF : public ListenerQF {
 public:
  void Note(const NoteQF& note) override {
    const bool prefix = std::strcmp(note.keyword, "Prefix:") == 0;
    if (prefix && (note.kind == NoteQF::kCarried || note.kind == NoteQF::kTexelsMissing)) {
      names += note.text;
      names += '\n';
    }
  }
  std::string names;
};

// The screen's 32-bit words (0xAARRGGBB) as the canvas's R, G, B, A bytes.
void ScreenToCanvas(const BBitmap& screen, uint8_t* out) {
  const auto* rows = static_cast<const uint8_t*>(screen.Bits());
  for (int32_t y = 0; y < screen.PixelHeight(); ++y) {
    const uint8_t* in = rows + static_cast<size_t>(y) * screen.BytesPerRow();
    for (int32_t x = 0; x < screen.PixelWidth(); ++x, in += 4, out += 4) {
      uint32_t word = 0;
      std::memcpy(&word, in, 4);
      out[0] = static_cast<uint8_t>(word >> 16);
      out[1] = static_cast<uint8_t>(word >> 8);
      out[2] = static_cast<uint8_t>(word);
      out[3] = 255;
    }
  }
}

// A frame composes the rectangles of the frame before it: a new scene has
// none yet, and a still one that moved has the old ones, so the desktop
// view draws two frames then.
void Frames(PageQF& page, int count) {
  for (int i = 0; i < count; ++i) page.composer->Frame();
  page.freshScene = false;
}

void TurnLattices(PageQF& page) {
  for (LatticeQF* lattice : page.turning) lattice->Rotate(page.spin[0], page.spin[1], page.spin[2]);
}

// Why a load failed, as the desktop says it.
std::string LoadFailure(const FileQF& scene) {
  if (scene.loadStatus == FileQF::kCannotOpen) return "cannot read the scene file: " + scene.loadError;
  return "cannot read the scene file to its end: " + scene.loadError;
}

// Loads path into renderer with its texel files found beside it (as every
// program finds them), and keeps the notes of what the load kept out - texel
// files that cannot be read, limits hit - in the words qf render and the
// viewer use.
bool LoadAndSay(PageQF& page, RenderQF& renderer, const char* path, const char* shown) {
  std::ostringstream notes;
  LoadNoteWriterQF writer("quillfen: ", shown, notes);
  renderer.listener = &writer;
  const bool loaded = LoadInFolder(renderer, path);
  renderer.listener = nullptr;
  page.messages += notes.str();
  return loaded;
}

// The desktop view's placement (ViewQF::Place): the demo's rule turns
// "Tazu" alone after the start-up placement; a chosen turn may be fitted.
std::vector<LatticeQF*> Place(const PageQF& page, RenderQF& renderer) {
  std::vector<LatticeQF*> turning;
  if (!page.chooseTurning) {
    if (LatticeQF* tazu = startup::PlaceScene(renderer)) turning.push_back(tazu);
    return turning;
  }
  turning = placement::TurningLattices(renderer, page.turn);
  if (page.fit) {
    placement::FitScene(renderer, turning);
  } else {
    startup::PlaceScene(renderer);
  }
  return turning;
}

void SayNothingTurns(PageQF& page, const std::vector<LatticeQF*>& turning, const RenderQF& renderer,
                     const char* shown) {
  if (!turning.empty() || renderer.lattices == nullptr) return;
  page.messages += std::string("quillfen: ") + shown + ": warning: no lattice named \"" +
                   (page.turn.empty() ? std::string(startup::kAnimatedLattice) : page.turn) +
                   "\"; nothing turns\n";
}

// What a restart goes back to, taken once the scene is placed.
void Started(PageQF& page) {
  const RenderQF& renderer = page.composer->Renderer();
  page.startAngles.clear();
  for (const LatticeQF* l : page.turning)
    page.startAngles.insert(page.startAngles.end(), {l->angleX, l->angleY, l->angleZ});
  page.startDepth = renderer.origin->wz;
  page.distance = page.fit ? placement::kFitDistance : std::max<double>(renderer.origin->wz, 1000.0);
  page.startDistance = page.distance;
}

std::unique_ptr<BBitmap> CopyOf(const BBitmap* image) {
  if (image == nullptr) return nullptr;
  auto copy = std::make_unique<BBitmap>(image->Bounds(), B_RGB32);
  std::memcpy(copy->Bits(), image->Bits(), static_cast<size_t>(image->BitsLength()));
  return copy;
}

}  // namespace

extern "C" {

// The background: a width x height bitmap whose pixel memory (rows of
// width * 4 bytes, one after another) the page fills with the browser's
// decoded RGBA bytes, then hands over with qf_background_ready. Null when
// the size is no bitmap's or over the desktop's pixel limit.
EMSCRIPTEN_KEEPALIVE uint8_t* qf_background_pixels(int32_t width, int32_t height) {
  PageQF& page = Page();
  page.background.reset();
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxBackgroundPixels) return nullptr;
  page.background = std::make_unique<BBitmap>(
      BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_RGB32);
  if (!page.background->IsValid()) {
    page.background.reset();
    return nullptr;
  }
  return static_cast<uint8_t*>(page.background->Bits());
}

// R, G, B, A bytes become 32-bit words: B, G, R, A in memory, alpha 255.
EMSCRIPTEN_KEEPALIVE void qf_background_ready() {
  PageQF& page = Page();
  if (page.background == nullptr) return;
  auto* bytes = static_cast<uint8_t*>(page.background->Bits());
  const int32_t count = page.background->BitsLength() / 4;
  for (int32_t i = 0; i < count; ++i, bytes += 4) {
    const uint8_t red = bytes[0];
    bytes[0] = bytes[2];
    bytes[2] = red;
    bytes[3] = 255;
  }
}

// No background: the plain colour.
EMSCRIPTEN_KEEPALIVE void qf_background_none() {
  Page().background.reset();
}

// A plain background of the colour 0xRRGGBB (the desktop's
// --background-color).
EMSCRIPTEN_KEEPALIVE void qf_background_color(int32_t rgb) {
  PageQF& page = Page();
  page.background = std::make_unique<BBitmap>(
      BRect(0, 0, static_cast<float>(kWidth - 1), static_cast<float>(kHeight - 1)), B_RGB32);
  const auto value = static_cast<uint32_t>(rgb);
  FillRect32(*page.background, {0, 0, kWidth - 1, kHeight - 1},
             PackRgb32((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff));
}

// The texel files the scene at path names, one a line, relative to its
// folder; the page fetches them beside the scene before qf_open.
EMSCRIPTEN_KEEPALIVE const char* qf_texel_names(const char* path) {
  FileQF scene;
  TexelNamesQF names;
  scene.listener = &names;
  LoadInFolder(scene, path);
  Page().texelNames = names.names;
  return Page().texelNames.c_str();
}

// Loads the scene at path (shown as `shown` in messages) and places it as
// the desktop view does: fitted to the view or with the start-up placement;
// with chooseTurning the lattice `turn` turns (with an empty name "Tazu" when
// the scene has it and every lattice when it has not), without it "Tazu"
// alone, by (ax, ay, az) degrees a turn. Returns 0, or 1 when the scene file
// cannot be read; qf_messages says what the load kept out either way.
// The screen shows the background from here on.
EMSCRIPTEN_KEEPALIVE int32_t qf_open(const char* path, const char* shown, int32_t fit, int32_t chooseTurning,
                                     const char* turn, int32_t ax, int32_t ay, int32_t az) {
  PageQF& page = Page();
  page.composer = std::make_unique<FrameComposerQF>(kWidth, kHeight, CopyOf(page.background.get()));
  page.fit = fit != 0;
  page.chooseTurning = chooseTurning != 0;
  page.turn = turn;
  page.spin[0] = static_cast<Coord>(ax);
  page.spin[1] = static_cast<Coord>(ay);
  page.spin[2] = static_cast<Coord>(az);
  page.messages.clear();

  RenderQF& renderer = page.composer->Renderer();
  const bool loaded = LoadAndSay(page, renderer, path, shown);
  if (!loaded)
    page.messages += std::string("quillfen: ") + shown + ": " + LoadFailure(renderer) + "; nothing turns\n";
  page.turning = Place(page, renderer);
  SayNothingTurns(page, page.turning, renderer, shown);
  Started(page);
  page.turns = 0;
  ScreenToCanvas(page.composer->Screen(), page.canvas.data());
  return loaded ? 0 : 1;
}

// Loads the scene at path again and shows it with the turning lattices at
// their angles and the zoom as they were, as the desktop's reload does. A
// scene that cannot be read or holds no triangles leaves the one shown.
// Returns 0 when it was reloaded.
EMSCRIPTEN_KEEPALIVE int32_t qf_reload(const char* path, const char* shown) {
  PageQF& page = Page();
  if (page.composer == nullptr) return 1;
  page.messages.clear();
  std::unique_ptr<RenderQF> renderer = page.composer->NewRenderer();
  const bool loaded = LoadAndSay(page, *renderer, path, shown);
  if (!loaded || renderer->triangles == nullptr) {
    page.messages += std::string("quillfen: ") + shown + ": " +
                     (loaded ? std::string("holds no triangles") : LoadFailure(*renderer)) +
                     "; the last good scene stays\n";
    return 1;
  }
  std::vector<LatticeQF*> turning = Place(page, *renderer);
  SayNothingTurns(page, turning, *renderer, shown);
  std::vector<Coord> angles;
  for (const LatticeQF* l : page.turning) angles.insert(angles.end(), {l->angleX, l->angleY, l->angleZ});
  const double distance = page.distance;
  page.composer->Adopt(std::move(renderer));
  page.turning = std::move(turning);
  Started(page);
  for (size_t i = 0; i < page.turning.size() && 3 * i + 2 < angles.size(); ++i) {
    page.turning[i]->angleX = angles[3 * i];
    page.turning[i]->angleY = angles[3 * i + 1];
    page.turning[i]->angleZ = angles[3 * i + 2];
  }
  const auto move = static_cast<Coord>(std::lround(distance - page.distance));
  page.composer->Renderer().MorphQF::Translate(0, 0, move);
  page.distance += move;
  page.composer->CopyWholeNext();
  page.freshScene = true;
  page.messages += std::string("quillfen: ") + shown + ": reloaded\n";
  return 0;
}

// One turn: the turning lattices turn, then restore, render, compose and
// copy; the canvas bytes follow the screen.
EMSCRIPTEN_KEEPALIVE void qf_turn() {
  PageQF& page = Page();
  if (page.composer == nullptr) return;
  TurnLattices(page);
  Frames(page, page.freshScene ? 2 : 1);
  ++page.turns;
  ScreenToCanvas(page.composer->Screen(), page.canvas.data());
}

// The frames without a turn after the pose changed while paused (a
// rotation, a zoom, a restart or a reload): two, as the desktop view draws
// them, so that what moved is composed where it now is.
EMSCRIPTEN_KEEPALIVE void qf_redraw() {
  PageQF& page = Page();
  if (page.composer == nullptr) return;
  Frames(page, 2);
  ScreenToCanvas(page.composer->Screen(), page.canvas.data());
}

// The turning lattices turned by the pointer or the arrow keys, in degrees.
EMSCRIPTEN_KEEPALIVE void qf_rotate(int32_t ax, int32_t ay) {
  const auto degrees = [](int32_t d) { return static_cast<Coord>(((d % 360) + 360) % 360); };
  for (LatticeQF* lattice : Page().turning) lattice->Rotate(degrees(ax), degrees(ay), 0);
}

// The scene moved nearer (steps > 0) or farther along the view, each step
// a tenth of the distance, within kNearest and kFarthest.
EMSCRIPTEN_KEEPALIVE void qf_zoom(int32_t steps) {
  PageQF& page = Page();
  if (page.composer == nullptr) return;
  const double to = std::clamp(page.distance * std::pow(kZoomStep, steps), kNearest, kFarthest);
  const auto move = static_cast<Coord>(std::lround(to - page.distance));
  if (move == 0) return;
  page.composer->Renderer().MorphQF::Translate(0, 0, move);
  page.distance += move;
}

// Back to the start: the turning lattices' angles, the zoom and the turn
// count as they were after loading; the next frame redraws the whole screen.
EMSCRIPTEN_KEEPALIVE void qf_restart() {
  PageQF& page = Page();
  if (page.composer == nullptr) return;
  size_t i = 0;
  for (LatticeQF* l : page.turning) {
    l->angleX = page.startAngles[i++];
    l->angleY = page.startAngles[i++];
    l->angleZ = page.startAngles[i++];
  }
  RenderQF& renderer = page.composer->Renderer();
  renderer.MorphQF::Translate(0, 0, static_cast<Coord>(page.startDepth - renderer.origin->wz));
  page.distance = page.startDistance;
  page.turns = 0;
  page.composer->CopyWholeNext();
}

// Runs `turns` turns without handing the canvas over: the frame's cost.
EMSCRIPTEN_KEEPALIVE void qf_run(int32_t turns) {
  PageQF& page = Page();
  if (page.composer == nullptr) return;
  for (int32_t i = 0; i < turns; ++i) {
    TurnLattices(page);
    page.composer->Frame();
    ++page.turns;
  }
}

EMSCRIPTEN_KEEPALIVE int32_t qf_triangles() {
  PageQF& page = Page();
  int32_t count = 0;
  if (page.composer == nullptr) return count;
  for (const Entry<TriangleQF>* t = page.composer->Renderer().triangles; t != nullptr; t = t->next) ++count;
  return count;
}
EMSCRIPTEN_KEEPALIVE uint8_t* qf_canvas() {
  return Page().canvas.data();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* qf_surface() {
  PageQF& page = Page();
  return page.composer == nullptr ? nullptr : static_cast<const uint8_t*>(page.composer->Surface().Bits());
}
EMSCRIPTEN_KEEPALIVE int32_t qf_width() {
  return kWidth;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_height() {
  return kHeight;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_turns() {
  return Page().turns;
}
EMSCRIPTEN_KEEPALIVE const char* qf_messages() {
  return Page().messages.c_str();
}

}  // extern "C"
