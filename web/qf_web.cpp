// SPDX-License-Identifier: MIT
// The page's side of QuillFen: the calls web/quillfen.js makes, over the
// view (view/scene_view.h) that the desktop's window runs too. The page owns
// the canvas, the clock, the keys and the pointer, fetches the files into
// the module's file system and decodes the background; the view loads,
// places, turns and composes the scene, and its screen is handed back as
// RGBA bytes for the canvas.
//
// Single-threaded: nothing here starts a thread, so the kit's locks are
// never contended and the page needs no isolation headers to run.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/draw_bitmap.h"
#include "loader/file.h"
#include "loader/load_messages.h"
#include "loader/scene_path.h"
#include "view/bitmap_screen.h"
#include "view/palette.h"
#include "view/scene_view.h"
#include "view/view_values.h"

namespace {

constexpr const char* kPrefix = "quillfen: ";

struct PageQF {
  // What the address asks of every scene opened: the picture's size, the
  // start angles, the zoom.
  ViewSettingsQF asked;
  std::unique_ptr<BBitmap> background;  // the page's decoded background, kept across loads
  std::unique_ptr<SceneViewQF> view;
  std::unique_ptr<BitmapScreenQF> screen;
  std::string shown;         // the scene's name in messages
  int pauseAfter = 0;        // turns before the next scene opened pauses
  AppliedQF pending;         // requests applied since the last turn
  bool waiting = false;      // paused since the last turn: a request turns at once
  std::ostringstream notes;  // what the loads keep out, as the view's listener writes it
  std::vector<uint8_t> canvas;
  std::string messages;
  std::string texelNames;
};

PageQF& Page() {
  static PageQF page;
  return page;
}

// The current directory moved to a scene's folder for the scope, so that a
// load names the scene's texel files as the page's user knows them (as when
// qf runs in the scene's folder), not by the module's file system.
class InFolderQF {
 public:
  explicit InFolderQF(const std::string& path) {
    const size_t slash = path.rfind('/');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash == std::string::npos) return;
    if (getcwd(before_, sizeof before_) == nullptr) std::strcpy(before_, "/");
    moved_ = chdir(slash == 0 ? "/" : path.substr(0, slash).c_str()) == 0;
    if (!moved_) name_ = path;
  }
  ~InFolderQF() {
    if (moved_) static_cast<void>(chdir(before_));
  }
  InFolderQF(const InFolderQF&) = delete;
  InFolderQF& operator=(const InFolderQF&) = delete;
  // The scene's path from there.
  const std::string& Name() const { return name_; }

 private:
  char before_[1024] = {};
  bool moved_ = false;
  std::string name_;
};

void Say(PageQF& page, const std::string& message) {
  page.messages += kPrefix + page.shown + ": " + message + '\n';
}

// What the view's listener wrote since the last call, onto the messages.
void TakeNotes(PageQF& page) {
  page.messages += page.notes.str();
  page.notes.str("");
}

// The screen's 32-bit words (0xAARRGGBB) as the canvas's R, G, B, A bytes.
void ScreenToCanvas(PageQF& page) {
  const BBitmap& screen = page.screen->Pixels();
  page.canvas.resize(static_cast<size_t>(screen.PixelWidth()) * static_cast<size_t>(screen.PixelHeight()) *
                     4);
  const auto* rows = static_cast<const uint8_t*>(screen.Bits());
  uint8_t* out = page.canvas.data();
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

// The rest of the turn for what was applied, and the canvas when a frame
// was drawn; 1 when one was, 0 when not.
int32_t Advance(PageQF& page) {
  const AppliedQF applied = page.pending;
  page.pending = AppliedQF();
  const TurnResultQF done = page.view->Advance(applied, &page.screen->View());
  page.waiting = page.view->Paused();
  if (done.frames == 0) return 0;
  ScreenToCanvas(page);
  return 1;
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
  if (width <= 0 || height <= 0 || int64_t{width} * height > LoadLimitsQF::kBackgroundPixels) return nullptr;
  page.background = std::make_unique<BBitmap>(
      BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_RGB32);
  if (!page.background->IsValid()) {
    page.background.reset();
    return nullptr;
  }
  return static_cast<uint8_t*>(page.background->Bits());
}

// The desktop's limit on a background's pixels, for the page's message.
EMSCRIPTEN_KEEPALIVE double qf_background_pixel_limit() {
  return static_cast<double>(LoadLimitsQF::kBackgroundPixels);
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

// The plain colour, 0xRRGGBB, that the page shows when it has no background.
EMSCRIPTEN_KEEPALIVE int32_t qf_plain_color() {
  return static_cast<int32_t>(kPlainBackground & 0xffffff);
}

// A plain background of the colour 0xRRGGBB (the desktop's
// --background-color).
EMSCRIPTEN_KEEPALIVE void qf_background_color(int32_t rgb) {
  PageQF& page = Page();
  // One pixel, which the view repeats over the whole picture.
  page.background = std::make_unique<BBitmap>(BRect(0, 0, 0, 0), B_RGB32);
  const auto value = static_cast<uint32_t>(rgb);
  FillRect32(*page.background, {0, 0, 0, 0},
             PackRgb32((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff));
}

// The texel files the scene at path names, one a line, each once,
// relative to its folder; the page fetches them beside the scene before
// qf_open.
EMSCRIPTEN_KEEPALIVE const char* qf_texel_names(const char* path) {
  PageQF& page = Page();
  FileQF scene;
  {
    const InFolderQF folder(path);
    LoadSceneFile(scene, folder.Name().c_str());
  }
  page.texelNames.clear();
  for (const TexelFileQF& texels : scene.texelFiles.List()) {
    if (!texels.opened && texels.error.empty()) continue;  // kept out by a limit: never read
    page.texelNames += texels.name;
    page.texelNames += '\n';
  }
  return page.texelNames.c_str();
}

// An option of the address for every scene opened from now on, read as the
// desktop's option of that name reads it: "size" (WIDTHxHEIGHT), "view"
// (YAW,PITCH,ROLL), "zoom", "palette" (a palette's name or the colours
// themselves, "#000000,#ffffff") and "palette-text" (a palette file's text).
// Returns "" when it was taken, else why not, worded as qf render refuses
// the same value.
EMSCRIPTEN_KEEPALIVE const char* qf_option(const char* name, const char* value) {
  PageQF& page = Page();
  static std::string why;
  why.clear();
  const std::string option = name;
  const std::string quoted = std::string("\"") + value + "\"";
  if (option == "size") {
    if (!ParseSize(value, &page.asked.width, &page.asked.height)) {
      why = quoted + " is not WIDTHxHEIGHT: two whole numbers from " + std::to_string(kMinPictureSide) +
            " to " + std::to_string(kMaxPictureSide) + ", at most " + std::to_string(kMaxPicturePixels) +
            " pixels in all";
    }
  } else if (option == "view") {
    if (!ParseDegrees(value, page.asked.startAngles))
      why = quoted + " is not three whole degrees YAW,PITCH,ROLL in -359..359";
  } else if (option == "zoom") {
    if (!ParseZoom(value, &page.asked.zoom))
      why = quoted + " is not a number from " + FormatZoom(kLeastZoom) + " to " + FormatZoom(kMostZoom);
  } else if (option == "palette" || option == "palette-text") {
    // A palette by name or as its colours, or the text of a palette file
    // the page fetched.
    PaletteQF palette;
    bool read = false;
    if (option == "palette-text" || value[0] == '#') {
      read = ReadPaletteText(value, &palette, &why);
    } else {
      read = BuiltInPalette(value, &palette);
      if (!read) why = "it is no palette's name (" + BuiltInPaletteNames() + ")";
    }
    if (read) page.asked.colorMap = std::make_shared<const std::array<uint32_t, 256>>(DisplayMap(palette));
  } else {
    why = "is no option of the page";
  }
  return why.c_str();
}

// The palettes kept by name, for the page's message on one it cannot fetch.
EMSCRIPTEN_KEEPALIVE const char* qf_palette_names() {
  static std::string names;
  names = BuiltInPaletteNames();
  return names.c_str();
}

// A colour as the desktop's --background-color reads it (#rrggbb, rrggbb or
// a colour's name) as 0xRRGGBB; -1 when it is none.
EMSCRIPTEN_KEEPALIVE int32_t qf_color(const char* text) {
  uint32_t color = 0;
  if (!ParseColor(text, &color)) return -1;
  return static_cast<int32_t>(color & 0xffffff);
}

// The next scene opened pauses by itself after this many turns (?paused=1
// asks for 2, as the desktop's --paused); 0 never. Only the next one: a
// scene opened after it keeps the pause of the one it replaces.
EMSCRIPTEN_KEEPALIVE void qf_pause_after(int32_t turns) {
  Page().pauseAfter = turns;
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
  page.messages.clear();
  page.notes.str("");
  page.shown = shown;
  page.pending = AppliedQF();
  page.waiting = false;
  ViewSettingsQF settings = page.asked;
  settings.fit = fit != 0;
  settings.chooseTurning = chooseTurning != 0;
  settings.turn = turn;
  settings.spin[0] = static_cast<Coord>(ax);
  settings.spin[1] = static_cast<Coord>(ay);
  settings.spin[2] = static_cast<Coord>(az);
  // The pause asked for is the first scene's; a scene opened later (a
  // dropped one) keeps the pause of the one it replaces.
  settings.pauseAfter = page.pauseAfter;
  page.pauseAfter = 0;
  const bool paused = page.view != nullptr && page.view->Paused();
  {
    const InFolderQF folder(path);
    settings.scene = folder.Name();
    page.view = std::make_unique<SceneViewQF>(settings, CopyOf(page.background.get()),
                                              std::make_unique<LoadNoteWriterQF>(kPrefix, shown, page.notes));
  }
  // Reloads read the scene where it now is.
  page.view->SetScenePath(path);
  if (paused) {
    ViewRequestsQF pause;
    pause.togglePause = true;
    page.view->Apply(pause, nullptr);
    page.waiting = true;
  }
  TakeNotes(page);
  if (!page.view->LoadFailure().empty()) Say(page, page.view->LoadFailure() + "; nothing turns");
  if (page.view->NothingTurns()) Say(page, page.view->NothingTurnsWarning());
  page.screen = std::make_unique<BitmapScreenQF>(settings.width, settings.height);
  page.screen->Paint(page.view->Composer().Background());
  ScreenToCanvas(page);
  return page.view->LoadFailure().empty() ? 0 : 1;
}

// What the controls ask for - the pause toggled, steps, a rotation of the
// turning lattices in degrees, zoom steps, back to the start - carried out
// at once; the turn follows at the next qf_tick, or now when the last turn
// left the view paused (as the desktop's paused view wakes for a request).
// Returns 1 when a frame was drawn.
EMSCRIPTEN_KEEPALIVE int32_t qf_request(int32_t togglePause, int32_t steps, int32_t rotateX, int32_t rotateY,
                                        int32_t zoom, int32_t restart) {
  PageQF& page = Page();
  if (page.view == nullptr) return 0;
  ViewRequestsQF asked;
  asked.togglePause = togglePause != 0;
  asked.steps = steps;
  asked.rotateX = rotateX;
  asked.rotateY = rotateY;
  asked.zoom = zoom;
  asked.restart = restart != 0;
  page.pending.Add(page.view->Apply(asked, &page.screen->View()));
  return page.waiting ? Advance(page) : 0;
}

// Loads the scene at path again (fetched anew into the module's file
// system, shown as `shown`) and shows it with the turning lattices at their
// angles and the zoom as they were, as the desktop's reload does; a scene
// that cannot be read or holds no triangles leaves the one shown. As a
// request, the frames follow at once when paused. Returns 0 when it was
// reloaded.
EMSCRIPTEN_KEEPALIVE int32_t qf_reload(const char* path, const char* shown) {
  PageQF& page = Page();
  if (page.view == nullptr) return 1;
  page.messages.clear();
  page.shown = shown;
  ViewRequestsQF asked;
  asked.reload = true;
  AppliedQF applied;
  {
    const InFolderQF folder(path);
    page.view->SetScenePath(folder.Name());
    applied = page.view->Apply(asked, &page.screen->View());
  }
  page.view->SetScenePath(path);
  TakeNotes(page);
  if (applied.reloaded) {
    if (page.view->NothingTurns()) Say(page, page.view->NothingTurnsWarning());
    Say(page, "reloaded");
  } else if (!applied.reloadFailure.empty()) {
    Say(page, applied.reloadFailure + "; the last good scene stays");
  }
  page.pending.Add(applied);
  if (page.waiting) Advance(page);
  return applied.reloaded ? 0 : 1;
}

// One displayed frame's turn: what was applied since the last, then the
// turn unless paused. Returns 1 when a frame was drawn into the canvas.
EMSCRIPTEN_KEEPALIVE int32_t qf_tick() {
  PageQF& page = Page();
  if (page.view == nullptr) return 0;
  return Advance(page);
}

// One turn whatever the pause, and the canvas after it.
EMSCRIPTEN_KEEPALIVE void qf_turn() {
  PageQF& page = Page();
  if (page.view == nullptr) return;
  page.pending.steps += 1;
  Advance(page);
}

// Runs `turns` turns without handing the canvas over: the frame's cost.
EMSCRIPTEN_KEEPALIVE void qf_run(int32_t turns) {
  PageQF& page = Page();
  if (page.view == nullptr) return;
  AppliedQF step;
  step.steps = 1;
  for (int32_t i = 0; i < turns; ++i) page.view->Advance(step, &page.screen->View());
}

EMSCRIPTEN_KEEPALIVE int32_t qf_paused() {
  PageQF& page = Page();
  return page.view != nullptr && page.view->Paused() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_triangles() {
  PageQF& page = Page();
  return page.view == nullptr ? 0 : page.view->Triangles();
}
EMSCRIPTEN_KEEPALIVE uint8_t* qf_canvas() {
  return Page().canvas.data();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* qf_surface() {
  PageQF& page = Page();
  return page.view == nullptr ? nullptr : static_cast<const uint8_t*>(page.view->Composer().Surface().Bits());
}
// The picture the canvas shows, and the 8-bit surface, a pixel narrower and
// shorter, that qf_surface holds.
EMSCRIPTEN_KEEPALIVE int32_t qf_width() {
  return Page().asked.width;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_height() {
  return Page().asked.height;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_surface_width() {
  return Page().asked.width - 1;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_surface_height() {
  return Page().asked.height - 1;
}
EMSCRIPTEN_KEEPALIVE int32_t qf_turns() {
  PageQF& page = Page();
  return page.view == nullptr ? 0 : static_cast<int32_t>(page.view->Turns());
}
EMSCRIPTEN_KEEPALIVE const char* qf_messages() {
  return Page().messages.c_str();
}

}  // extern "C"
