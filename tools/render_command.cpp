// SPDX-License-Identifier: MIT
// qf render: renders a scene headlessly, exactly as the viewer does, and
// writes the 8-bit surface, the lattices' rectangles, or what the viewer's
// window shows (the whole view run on the headless display): a picture, an
// animation, a sprite sheet, a sequence of pictures.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_viewer.h"
#include "app/limit_options.h"
#include "app/view_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "io/output_file.h"
#include "loader/load_messages.h"
#include "render_outputs.h"
#include "scene_tools.h"
#include "view/palette.h"
#include "view/scene_view.h"
#include "view/transparency.h"
#include "view/turntable.h"

namespace {

// Every message of this command starts with this name, so errors, warnings and the progress line
// can be told from the output of other tools.
constexpr const char* kProgram = "qf render";
// A turntable turns until its painter's order comes round again, at most
// this many times round, before it is recorded.
constexpr int kMostWarmUpRevolutions = 8;
// The frame rate of an animation unless --fps says otherwise: a GIF's 2
// hundredths of a second a frame.
constexpr int kDefaultFramesPerSecond = 50;
constexpr int kMostUpscale = 16;

// What the command line asks for. The parser writes into these fields through references kept
// since registration, so the object must stay at one address until the run is over. An empty path
// or text means that the option was not given.
struct RenderOptions {
  ViewOptionsQF view;
  std::string surface;
  bool bounds = false;
  std::string png;
  std::vector<std::string> outputs;
  std::string gif;
  std::string pngSequence;
  // 360 holds only where nothing else sets the count: a turntable's frames or a sheet's cells come
  // first when --frames is absent.
  int frames = 360;
  int turntable = -1;  // -1: none; 0: the spin's
  int fps = kDefaultFramesPerSecond;
  bool transparent = false;
  int upscale = 1;
  std::string sheet;
  bool redraw = false;
  // Kept to tell a typed "--frames 360" from the default 360, which the number alone cannot show.
  const CLI::Option* framesOption = nullptr;
  int framesToRecord = 0;  // the animation's frames, as the run works them out
  // The options that name files, gathered so that RunRender can refuse an empty name given to one
  // of them.
  std::vector<const CLI::Option*> pathOptions;
};

// Reports on one file without deciding the outcome: warnings and notes go through here as well as
// failures, so the caller picks the status.
void Say(const std::string& file, const std::string& message) {
  std::cerr << kProgram << ": " << file << ": " << message << '\n';
}

// Returns the failure status 2, so that a caller can print and leave in one statement.
int Refuse(const std::string& message) {
  std::cerr << kProgram << ": " << message << '\n';
  return 2;
}

int Refuse(const std::string& file, const std::string& why) {
  std::cerr << kProgram << ": " << file << ": " << why << '\n';
  return 2;
}

// Turn after turn, with a line of progress on a terminal once the work has
// taken a second; false when a signal asked to stop.
class Progress {
 public:
  // At least one turn is assumed, because Next divides by the total and a surface run may be asked
  // for 0 turns.
  explicit Progress(int turns) : turns_(std::max(turns, 1)), terminal_(isatty(STDERR_FILENO) != 0) {}
  // Wipes the progress line, if one was ever drawn, so that it does not stay on the terminal after
  // the run.
  ~Progress() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  // A copy would wipe the terminal line a second time when it is destroyed.
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  bool Next(int turn) {
    // Asked before anything else, so that a stop is noticed at each turn even where standard error
    // is no terminal.
    if (io::InterruptRequested()) return false;
    // The clock is read only at turns divisible by 64 (64, 128, 192), which keeps the cost out of
    // short turns.
    if (!terminal_ || (turn & 63) != 0) return true;
    const auto now = std::chrono::steady_clock::now();
    // Quiet for the first second, then at most one line every 200 ms.
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return true;
    last_ = now;
    shown_ = true;
    // The carriage return draws over the line before. The percentage is capped, since a turntable
    // may need more warm-up rounds than its total allows for: turn 512 of 1000 gives 51 %, turn
    // 1100 of 1000 gives 100 %.
    std::fprintf(stderr, "\r%s: turn %d of %d (%d %%)", kProgram, turn, turns_,
                 static_cast<int>(100.0 * std::min(turn, turns_) / turns_));
    return true;
  }

 private:
  int turns_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_;
};

int Interrupted() {
  std::cerr << kProgram << ": interrupted\n";
  return 2;
}

// Builds the whole file in memory and writes it in one call. False leaves the reason in error.
bool WritePgm(const std::string& path, const BBitmap& bitmap, std::string* error) {
  const int width = bitmap.PixelWidth();
  const int height = bitmap.PixelHeight();
  // The header of a binary greymap: a surface 4 wide and 3 high gives "P5", "4 3" and "255" on
  // lines of their own, then 12 bytes of pixels.
  std::string bytes = "P5\n" + std::to_string(width) + ' ' + std::to_string(height) + "\n255\n";
  const auto* bits = static_cast<const char*>(bitmap.Bits());
  // Row by row, because a bitmap's rows may be padded: BytesPerRow can be larger than the width,
  // and the padding must not reach the file.
  for (int y = 0; y < height; ++y)
    bytes.append(bits + static_cast<std::ptrdiff_t>(y) * bitmap.BytesPerRow(), static_cast<size_t>(width));
  return io::WriteFile(path, bytes.data(), bytes.size(), error);
}

// One line for each lattice, in the order of the renderer's linked list: the word bounds, the
// name, then left, top, right and bottom.
void PrintBounds(const RenderQF& renderer) {
  for (::Frame<LatticeQF>* node = renderer.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& l = *node->item;
    std::cout << "bounds " << node->name << ' ' << l.left << ' ' << l.top << ' ' << l.right << ' ' << l.bottom
              << '\n';
  }
}

// The surface and the rectangles after the last turn.
int WriteSurfaceAndBounds(const RenderOptions& options, const SceneViewQF& view) {
  // Both come from the state the view is in now, so this must follow the last turn. A surface that
  // cannot be written ends the run before any rectangle is printed.
  std::string error;
  if (!options.surface.empty() && !WritePgm(options.surface, view.Composer().Surface(), &error)) {
    Say(options.surface, "cannot write the surface: " + error);
    return 2;
  }
  if (options.bounds) PrintBounds(view.Composer().Renderer());
  return 0;
}

// The outputs of a run, fed the frames as they come.
class OutputsQF {
 public:
  // Takes ownership of the outputs. Their order is kept, and it is the order in which they are
  // fed, finished and reported on.
  OutputsQF(std::vector<std::unique_ptr<FrameOutputQF>> outputs, int upscale, bool transparent)
      : outputs_(std::move(outputs)), upscale_(upscale), transparent_(transparent) {}

  // False for a run with no outputs, as Pictures is then too; RunRender takes both being false as
  // a surface-only run.
  bool Animated() const {
    return std::any_of(outputs_.begin(), outputs_.end(), [](const auto& o) { return o->Animated(); });
  }
  bool Pictures() const {
    return std::any_of(outputs_.begin(), outputs_.end(), [](const auto& o) { return !o->Animated(); });
  }

  // The frame the view shows now, to the outputs that take it.
  bool Add(HeadlessViewerQF& viewer, bool animation) {
    // Made once for all the outputs, which share its pixels. The pointers in it hold only until
    // the next call of Frame or the next turn of the viewer.
    const OutputFrameQF frame = Frame(viewer);
    for (const auto& output : outputs_) {
      // Stills and animations are fed at different moments of a run, so one call serves one of the
      // two kinds and passes over the other.
      if (output->Animated() != animation) continue;
      std::string error;
      if (!output->Add(frame, &error)) return Failed(*output, error);
    }
    return true;
  }

  // Completes every output before the first note is printed, so a run that fails here says only
  // what failed.
  bool Finish() {
    for (const auto& output : outputs_) {
      std::string error;
      if (!output->Finish(&error)) return Failed(*output, error);
    }
    for (const auto& output : outputs_) {
      if (const std::string note = output->Note(); !note.empty()) Say(output->Path(), note);
    }
    return true;
  }

  // The first frame of the animation, to see whether the frame after the
  // last comes back to it.
  const BBitmap& Pixels(HeadlessViewerQF& viewer) { return *Frame(viewer).pixels; }

 private:
  // Points at buffers and copies nothing out of them: the viewer's own screen, or scaled_ when
  // enlarging. A caller that needs the pixels after the next frame must copy them, as
  // RecordTurntable does.
  OutputFrameQF Frame(HeadlessViewerQF& viewer) {
    OutputFrameQF frame;
    frame.pixels = &viewer.Screen();
    // The background is worked out again for each frame, since the turning scene covers other
    // pixels each time.
    if (transparent_) {
      BackgroundPixels(viewer.View().Scene(), &background_);
      frame.background = &background_;
    }
    if (upscale_ <= 1) return frame;
    const BBitmap& screen = viewer.Screen();
    // Made at the first enlarged frame and used again for the rest, which relies on the screen
    // keeping its size through the run.
    if (scaled_ == nullptr) {
      // A BRect includes its right and bottom edges, hence the 1 taken off: a screen 480 wide
      // enlarged twice has a right edge of 959, which is 960 pixels.
      scaled_ = std::make_unique<BBitmap>(BRect(0, 0, static_cast<float>(screen.PixelWidth() * upscale_ - 1),
                                                static_cast<float>(screen.PixelHeight() * upscale_ - 1)),
                                          B_RGB32);
    }
    // Pixels and background are enlarged together. The frame must then point at both enlarged
    // buffers, or an output would match a background of one size with pixels of another.
    ScaleUp(screen, frame.background, upscale_, scaled_.get(), &scaledBackground_);
    frame.pixels = scaled_.get();
    if (frame.background != nullptr) frame.background = &scaledBackground_;
    return frame;
  }

  static bool Failed(const FrameOutputQF& output, const std::string& error) {
    Say(output.Failed(), "cannot write " + output.What() + ": " + error);
    return false;
  }

  std::vector<std::unique_ptr<FrameOutputQF>> outputs_;
  int upscale_;
  bool transparent_;
  std::vector<uint8_t> background_;
  std::unique_ptr<BBitmap> scaled_;
  std::vector<uint8_t> scaledBackground_;
};

// The frames of a turntable, from where the first shown frame's turn
// starts (its state, `before`, taken then and turned once since):
// turned round whole until that state comes back - the painter's order
// settles into the turn - then recorded, so that the frame after the last
// is the first again.
int RecordTurntable(HeadlessViewerQF& viewer, OutputsQF& outputs, const TurntableQF& table, int frames,
                    ViewStateQF before, Progress& progress, int* turn) {
  // The order matters here: settle, record, then check the seam. turn is the caller's counter and
  // runs on through the first two, so progress continues from the turns already made.
  SceneViewQF& view = viewer.View().Scene();
  ViewStateQF after;
  bool settled = false;
  for (int round = 0; round < kMostWarmUpRevolutions && !settled; ++round) {
    // The first round is one turn short because the shown frame's turn has been made since
    // `before` was taken. With 360 frames it makes 359 turns, and each later round makes 360.
    for (int i = round == 0 ? 1 : 0; i < table.frames; ++i) {
      if (!progress.Next(++*turn)) return Interrupted();
      viewer.Turn();
    }
    // Two states exactly one revolution apart are compared. After the swap `before` holds the
    // newer one, so the next round compares with its own start and not with the state of the very
    // beginning.
    view.TakeState(&after);
    settled = after == before;
    std::swap(before, after);
  }
  if (!settled) {
    // Only a warning: the animation is still recorded, but the check of the seam below is left
    // out, as it could not be expected to hold.
    Say(view.Settings().scene, "warning: the painter's order did not come round within " +
                                   std::to_string(kMostWarmUpRevolutions) +
                                   " turns of the table; the loop may not close");
  }
  std::unique_ptr<BBitmap> first;
  // Each frame is turned first and added after. The turn from the settled state gives the angles
  // of the shown frame, so the recording starts there.
  for (int i = 0; i < frames; ++i) {
    if (!progress.Next(++*turn)) return Interrupted();
    viewer.Turn();
    if (!outputs.Add(viewer, true)) return 2;
    if (i == 0) {
      const BBitmap& shown = outputs.Pixels(viewer);
      // A real copy, since the buffer behind Pixels is drawn over by the next frames. Same bounds
      // and colour space give the same row length, so the bytes can be copied and later compared
      // as one block.
      first = std::make_unique<BBitmap>(shown.Bounds(), B_RGB32);
      std::memcpy(first->Bits(), shown.Bits(), static_cast<size_t>(shown.BitsLength()));
    }
  }
  // The frame after the last must lead back into the first.
  if (settled && frames <= table.frames) {
    // Goes on to one turn past a full revolution. With 90 frames of a table of 360 this makes 271
    // turns, and turn 90 + 271 = 361 must look like turn 1. With all 360 recorded, one turn is
    // enough.
    for (int i = frames; i <= table.frames; ++i) viewer.Turn();
    const BBitmap& next = outputs.Pixels(viewer);
    if (std::memcmp(next.Bits(), first->Bits(), static_cast<size_t>(next.BitsLength())) != 0) {
      // The frames are already handed to the outputs by now, so a seam that shows is reported and
      // the run still succeeds.
      Say(view.Settings().scene, "warning: the turn after the last frame does not give the first again");
    }
  }
  return 0;
}

// The whole view on the headless display: the pictures after --turns turns,
// and the animation of --frames turns from there (or the turntable's).
int RunView(const RenderOptions& options, const ViewQF::Settings& settings,
            std::unique_ptr<SceneViewQF> scene, OutputsQF& outputs, const TurntableQF* table, int turns) {
  // The viewer takes over the scene, which is already loaded; from here on it is reached through
  // viewer.View().Scene().
  HeadlessViewerQF viewer(settings, std::move(scene));
  // The view has said why; a picture of what it could not load is no success.
  if (!viewer.View().LoadFailure().empty()) return 2;
  const bool animation = outputs.Animated();
  const int frames = options.framesToRecord;
  // An estimate that counts two warm-up rounds: 2 turns, a table of 360 and 360 frames give 2 +
  // 720 + 360 = 1082. Settling may take fewer or more rounds.
  Progress progress(turns + (animation ? (table != nullptr ? 2 * table->frames : 0) + frames : 0));
  // A turntable starts from the state before the first shown frame's turn.
  ViewStateQF beforeShown;
  // Must come before the first turn, as it draws the scene where it was placed. A false result is
  // taken as a request to stop.
  if (options.redraw && !viewer.View().Scene().DrawPlaced(&viewer.View())) return Interrupted();
  int turn = 0;
  for (; turn < turns; ++turn) {
    if (!progress.Next(turn + 1)) return Interrupted();
    // Taken just before the last turn, so that the first recorded frame repeats the shown one.
    // RunRender refuses an animation with fewer than one turn, so a turntable does pass through
    // here.
    if (table != nullptr && turn + 1 == turns) viewer.View().Scene().TakeState(&beforeShown);
    viewer.Turn();
  }
  // Stills are taken before the animation moves the view on.
  if (outputs.Pictures() && !outputs.Add(viewer, false)) return 2;
  if (animation && table != nullptr) {
    if (const int status =
            RecordTurntable(viewer, outputs, *table, frames, std::move(beforeShown), progress, &turn);
        status != 0)
      return status;
  } else if (animation) {
    // The picture's frame is the animation's first.
    if (!outputs.Add(viewer, true)) return 2;
    // Starts at 1 because the first frame was added without a turn: 360 frames take 359 further
    // turns.
    for (int i = 1; i < frames; ++i) {
      if (!progress.Next(++turn)) return Interrupted();
      viewer.Turn();
      if (!outputs.Add(viewer, true)) return 2;
    }
  }
  // The outputs are completed before the surface and the rectangles. Those two show the view after
  // the animation's turns as well, not just after the turns of --turns.
  if (!outputs.Finish()) return 2;
  return WriteSurfaceAndBounds(options, viewer.View().Scene());
}

// The surface and the rectangles alone: the view's turns without a picture,
// so no background is read and nothing is composed.
int RunSurface(const RenderOptions& options, SceneViewQF& view, const LoadReportQF& report, int turns) {
  // A scene that did not load ends the run here, before any turn is made or file written.
  RenderQF& renderer = view.Renderer();
  if (renderer.loadStatus != FileQF::kLoaded) {
    // Memory that ran out outside the loader's own steps leaves no status.
    if (renderer.loadStatus == FileQF::kNotLoaded) {
      std::cerr << kProgram << ": out of memory\n";
    } else {
      Say(view.Settings().scene, SceneLoadError(renderer));
    }
    return 2;
  }
  // A scene without the turning lattice is still rendered, so this warns and goes on. The name is
  // the one asked for, or the usual one when none was given.
  if (view.Turning().empty()) {
    const ViewSettingsQF& settings = view.Settings();
    const std::string name = settings.turn.empty() ? std::string(kTurningLatticeName) : settings.turn;
    const std::string why = report.WhyNoLattice(renderer, name.c_str());
    Say(settings.scene,
        "warning: no lattice named \"" + name + "\"; nothing turns" + (why.empty() ? "" : " (" + why + ")"));
  }
  if (options.redraw && !view.DrawPlaced(nullptr)) return Interrupted();
  Progress progress(turns);
  // With 0 turns the loop is skipped and the surface is written as it stands.
  for (int turn = 1; turn <= turns; ++turn) {
    if (!progress.Next(turn)) return Interrupted();
    view.Turn(ViewRequestsQF(), nullptr);
  }
  return WriteSurfaceAndBounds(options, view);
}

// The texel files the scene names are read too: none may be written over.
bool TexelFilesClash(io::RunFiles& files, const SceneViewQF& view) {
  // These names are known only once the scene is loaded, so they join the files already listed and
  // the whole list is checked again. Call this before rendering, while no output has been written.
  for (const TexelFileQF& texels : view.TexelFiles())
    files.AddInput(texels.path, "a texel file of the scene");
  const std::string clash = files.Clash();
  if (clash.empty()) return false;
  std::cerr << kProgram << ": " << clash << '\n';
  return true;
}

// "COLSxROWS", each 1 to kMostSheetSide; false otherwise.
constexpr int kMostSheetSide = 1000;
bool ParseSheet(const std::string& text, int* columns, int* rows) {
  // Splits at the first x. A second one, as in "8x4x2", is left in the rows as "4x2" and refused
  // there as no number.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
  const auto whole = [](const std::string& digits, int* value) {
    // Digits only, so signs and spaces are refused. Four digits are enough for 1000 and keep
    // std::stoi from overflowing; "0012" is read as 12.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *value = std::stoi(digits);
    return *value >= 1 && *value <= kMostSheetSide;
  };
  // columns may already be set when rows turns out bad, so the results count only if this returns
  // true.
  return whole(text.substr(0, x), columns) && whole(text.substr(x + 1), rows);
}

// Checks the request and the names of all files first, then loads the scene, renders, and commits
// last. A new check on the options belongs before the scene is opened, so that a bad request costs
// no rendering.
int RunRender(RenderOptions& options) {
  ViewQF::Settings settings;
  std::string error;
  if (!MakeViewSettings(options.view, kProgram, &settings, &error)) return Refuse(error);
  // An empty name would otherwise look like an option that was not given, as the code below tests
  // the texts with empty(), and the output would be silently dropped.
  for (const CLI::Option* given : options.pathOptions) {
    if (given->count() == 0) continue;
    for (const std::string& path : given->as<std::vector<std::string>>())
      if (path.empty()) return Refuse(given->get_name() + ": the path is empty");
  }

  // The outputs, by the kind each asks for.
  OutputStyleQF style;
  style.framesPerSecond = options.fps;
  style.transparent = options.transparent;
  style.backgroundColor = settings.view.backgroundColor;
  if (!options.sheet.empty()) {
    if (!ParseSheet(options.sheet, &style.sheetColumns, &style.sheetRows)) {
      return Refuse("--sheet: \"" + options.sheet + "\" is not COLUMNSxROWS, each 1 to " +
                    std::to_string(kMostSheetSide));
    }
    // Only -o can carry the sheet: --png always gets a plain picture, so it does not count here.
    const bool png = std::any_of(options.outputs.begin(), options.outputs.end(), [](const std::string& path) {
      return KindOfPath(path) == OutputKindQF::kPng;
    });
    if (!png) return Refuse("--sheet: give the sheet's name with -o FILE.png");
  }
  const int width = settings.view.width * options.upscale;
  const int height = settings.view.height * options.upscale;
  // The sides are tested first, and the area in 64 bits so that the product cannot overflow an
  // int. A view of 480x360 enlarged 16 times is 7680x5760, or 44236800 pixels.
  if (width > kMaxPictureSide || height > kMaxPictureSide || int64_t{width} * height > kMaxPicturePixels) {
    return Refuse("--upscale: " + std::to_string(options.upscale) + " times " +
                  std::to_string(settings.view.width) + "x" + std::to_string(settings.view.height) + " is " +
                  std::to_string(width) + "x" + std::to_string(height) +
                  ", past the largest picture: " + std::to_string(kMaxPictureSide) + " a side, " +
                  std::to_string(kMaxPicturePixels) + " pixels in all");
  }
  std::vector<std::unique_ptr<FrameOutputQF>> made;
  io::RunFiles files;
  // Makes one output at the enlarged size and lists its path for the clash check. On false, error
  // holds the reason and nothing has been added.
  const auto add = [&](OutputKindQF kind, const std::string& path, bool sheet = true) {
    OutputStyleQF own = style;
    // Without cells the PNG is a still and not a sheet, whatever --sheet says.
    if (!sheet) own.sheetColumns = own.sheetRows = 0;
    std::unique_ptr<FrameOutputQF> output = MakeOutput(kind, path, own, width, height, &error);
    if (output == nullptr) return false;
    files.AddOutput(path, output->What());
    made.push_back(std::move(output));
    return true;
  };
  if (!options.png.empty() && !add(OutputKindQF::kPng, options.png, false)) return Refuse(options.png, error);
  for (const std::string& path : options.outputs) {
    const OutputKindQF kind = KindOfPath(path);
    if (kind == OutputKindQF::kUnknown) {
      return Refuse(path + ": cannot write this kind of file; -o writes " + WritableExtensions() +
                    " (--png writes a PNG whatever its name)");
    }
    if (!add(kind, path)) return Refuse(path, error);
    // made.back() is the output just added. Files written beside it must be listed too, or one
    // could land on an input or on another output.
    for (const std::string& more : made.back()->MoreFiles()) files.AddOutput(more, "the JSON of " + path);
  }
  if (!options.gif.empty() && !add(OutputKindQF::kGif, options.gif)) return Refuse(options.gif, error);
  if (!options.pngSequence.empty()) {
    // Trying the pattern with frame 1 tests it: an empty result means that it cannot be used.
    if (SequenceName(options.pngSequence, 1).empty()) {
      return Refuse("--png-sequence: \"" + options.pngSequence +
                    "\" needs one %d (or %04d and the like) for the frame number, and no other %");
    }
    // Its file names are listed further down, once the number of frames is settled.
    made.push_back(MakeSequence(options.pngSequence));
  }
  if (made.empty() && options.surface.empty() && !options.bounds) {
    return Refuse("nothing to write: give -o FILE (" + WritableExtensions() +
                  "), --png, --gif, --png-sequence, --surface or --bounds");
  }
  OutputsQF outputs(std::move(made), options.upscale, style.transparent);

  // A picture shows the scene: the first turn composes the rectangles of
  // before any frame, so it is taken after the second. An animation starts
  // at that turn too and goes on for --frames turns.
  const bool animation = outputs.Animated();
  // True means running the whole view; false means that only the surface or the rectangles are
  // wanted, and the shorter path below is taken.
  const bool picture = animation || outputs.Pictures();
  // A negative number means that --turns was not given. The default is then 2 with a picture and 1
  // for the surface alone, while a given 0 is kept.
  const int turns = options.view.turns >= 0 ? options.view.turns : picture ? 2 : 1;
  TurntableQF table;
  const bool turntable = options.turntable >= 0;
  if (turntable) {
    if (!animation)
      return Refuse("--turntable: give an animation to record it in (-o FILE.gif, --png-sequence)");
    if (options.redraw) return Refuse("--turntable: a turntable turns from plain turns; leave out --redraw");
    // 0 asks for the table that the spin's own step about y gives, so the spin must still be
    // unchanged here; it is replaced just below.
    if (!MakeTurntable(options.turntable, settings.view.spin[1], &table, &error))
      return Refuse("--turntable: " + error);
    // Changed before the view is built from these settings. Turning about x or z as well would
    // keep the scene from coming back after one revolution.
    settings.view.spin[0] = settings.view.spin[2] = 0;
    settings.view.spin[1] = table.step;
  }
  // An animation's frames: as given, else the turntable's, else a sheet's
  // cells, else a whole turn of the demo's spin.
  int frames = options.frames;
  if (options.framesOption->count() == 0 && turntable) frames = table.frames;
  if (options.framesOption->count() == 0 && !turntable && style.sheetColumns > 0)
    frames = style.sheetColumns * style.sheetRows;
  // Fewer frames than cells are accepted, more are not: 8x4 holds 32, so --frames 20 passes and
  // --frames 40 is refused.
  if (style.sheetColumns > 0 && frames > style.sheetColumns * style.sheetRows) {
    return Refuse("--sheet: " + options.sheet + " holds " +
                  std::to_string(style.sheetColumns * style.sheetRows) + " frames, not " +
                  std::to_string(frames) + ": give --frames or a larger sheet");
  }
  // Keeps the turn counter within an int. For a table of 360 it sets aside 2 * 8 * 360 = 5760
  // turns, more than the 2880 that warming up can take.
  if (animation && (turns < 1 || frames > INT_MAX - turns - 2 * kMostWarmUpRevolutions * table.frames)) {
    return Refuse("an animation needs --turns of at least 1 and --frames from 1 to " +
                  std::to_string(INT_MAX - std::max(turns, 1)));
  }
  // Passed on through the options, because RunView must use this count and not the raw --frames.
  options.framesToRecord = frames;
  // Each numbered name is listed, so a scene or another output that happens to be called like one
  // frame of the sequence is noticed before rendering.
  if (!options.pngSequence.empty()) {
    for (int n = 1; n <= frames; ++n) files.AddOutput(SequenceName(options.pngSequence, n), "a frame");
  }
  files.AddInput(settings.view.scene, "the scene file");
  // Listed only when the background is read, which a surface-only run does not do.
  if (picture && !settings.background.empty()) files.AddInput(settings.background, "the background");
  if (PaletteIsFile(options.view.palette)) files.AddInput(options.view.palette, "the palette");
  if (!options.surface.empty()) files.AddOutput(options.surface, "the surface");
  // Checked before the scene is opened; the texel files follow once it has been read.
  if (const std::string clash = files.Clash(); !clash.empty()) return Refuse(clash);

  // Every output is put in place once all of them are written.
  io::CommitGroup group;
  int status = 0;
  if (!picture) {
    // The scene is read once; its notes say what hides a missing lattice.
    ViewSettingsQF surfaceOnly = settings.view;
    // Set on a copy: the surface needs no composed picture.
    surfaceOnly.compose = false;
    auto report = std::make_unique<LoadReportQF>("qf render: ", settings.view.scene, std::cerr);
    // The reference is taken before the report is moved into the view. Moving the pointer leaves
    // the object where it is, so RunSurface can still ask it about a missing lattice.
    const LoadReportQF& notes = *report;
    SceneViewQF view(surfaceOnly, nullptr, std::move(report));
    // A file that cannot be opened names no texels, so it is reported at once. Other load failures
    // are left to RunSurface.
    if (view.Renderer().loadStatus == FileQF::kCannotOpen) {
      Say(settings.view.scene, SceneLoadError(view.Renderer()));
      return 2;
    }
    if (TexelFilesClash(files, view)) return 2;
    status = RunSurface(options, view, notes, turns);
  } else {
    // Opened here and not inside the viewer, so that the texel files can be compared with the
    // outputs before a frame is made. RunView then takes the scene over, and it is not read twice.
    std::unique_ptr<SceneViewQF> view = ViewQF::OpenSceneView(settings);
    if (view->Renderer().loadStatus == FileQF::kCannotOpen) {
      Say(settings.view.scene, SceneLoadError(view->Renderer()));
      return 2;
    }
    if (TexelFilesClash(files, *view)) return 2;
    status = RunView(options, settings, std::move(view), outputs, turntable ? &table : nullptr, turns);
  }
  // A failed or interrupted run leaves before the commit, so the group is not told to put its
  // files in place.
  if (status != 0) return status;
  std::string failed;
  if (!group.Commit(&failed, &error)) {
    Say(failed, "cannot put it in place: " + error);
    return 2;
  }
  return 0;
}

}  // namespace

// Registers the command and its options; nothing is rendered until the stored function is called.
// The options are shared with that function, which keeps them alive after this one returns, while
// the parser still writes into them.
void AddRenderCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* app =
      qf.add_subcommand("render", "Render a scene headlessly, as the viewer does, without a window");
  AddViewOptions(*app, options->view);
  // Each -o takes exactly one name. Without that limit a list option would also swallow the words
  // after it as further files.
  options->pathOptions.push_back(
      app->add_option("-o,--output", options->outputs,
                      "Write what the viewer's window shows (the background with the lattices' rectangles\n"
                      "copied to it) to FILE, as its extension says: .png the picture after the last turn\n"
                      "(a sprite sheet with --sheet), .gif and .webp a looping animation of --frames\n"
                      "turns, .mp4 (H.264) and .webm (VP9) a video of them; may be given more than once")
          ->type_name("FILE")
          ->allow_extra_args(false));
  options->pathOptions.push_back(app->add_option(
      "--png", options->png, "Write the picture after the last turn as PNG, whatever the name's extension"));
  options->pathOptions.push_back(app->add_option(
      "--gif", options->gif,
      "Write what the window shows for --frames turns, from the turn --turns names, as a looping\n"
      "animated GIF (one palette for all frames; exact where the colours fit in 256)"));
  options->pathOptions.push_back(app->add_option(
      "--png-sequence", options->pngSequence,
      "Write the same frames as PNG files named by a pattern with one %d, e.g. 'frame-%04d.png'\n"
      "(numbered from 1), each in place as it comes"));
  options->pathOptions.push_back(
      app->add_option("--surface", options->surface,
                      "Write the 8-bit surface after the last turn as binary PGM (\"-\": standard output)"));
  app->add_flag("--bounds", options->bounds, "Print each lattice's rectangle after the last turn");
  // The pointer is kept so that RunRender can ask whether --frames was given at all.
  options->framesOption =
      app->add_option("--frames", options->frames,
                      "Frames of an animation (default 360: a whole turn of the demo's spin about y; with\n"
                      "--turntable, the table's)")
          ->check(WholeNumber(1, 1000000));
  // The number may be left out: a bare --turntable stores 0, the spin's own step, while the field
  // stays at -1 when the option is absent. The range alone does not ensure that N divides 360;
  // that is left to MakeTurntable.
  app->add_option("--turntable", options->turntable,
                  "Record an animation of exactly one turn about the vertical axis in N frames (default:\n"
                  "360 over the spin's step about y), the spin about x and z dropped, from the first\n"
                  "shown frame's angles, so that it loops without a jump; N divides 360")
      ->expected(0, 1)
      ->default_str("0")
      ->type_name("[N]")
      ->check(WholeNumber(0, 360));
  app->add_option("--fps", options->fps, "Frames a second of an animation (default 50)")
      ->check(WholeNumber(1, 100));
  app->add_flag("--transparent", options->transparent,
                "Make the background transparent in a PNG, GIF, WebP or sprite sheet (a video shows it)");
  // This bounds the factor only; RunRender checks the resulting size, which also depends on the
  // view.
  app->add_option("--upscale", options->upscale,
                  "Write every picture N times larger, each pixel an N x N square (default 1)")
      ->check(WholeNumber(1, kMostUpscale));
  app->add_option(
         "--sheet", options->sheet,
         "With -o FILE.png: the animation's frames as one sprite sheet of COLUMNS x ROWS cells (its\n"
         "frames by default), with FILE.json beside it giving each frame's rectangle")
      ->type_name("COLSxROWS");
  app->add_flag(kRedrawOption, options->redraw,
                "Draw the placed scene twice before the turns, as the viewer does where a key or a\n"
                "reload places it again (the viewer's C prints it when that is how it got there)");
  app->footer(
      "Texel files named by the scene are found beside the scene file. Each turn turns the\n"
      "turning lattices by the spin, recomputes every lattice's rectangle and renders one frame\n"
      "into a surface one pixel narrower and shorter than the picture (480 x 360 by default).\n"
      "Outputs are written whole or not at all, all of them or none, and never over an input.");
  // The reserve is made before the run and lives until RunRender has returned, so it spans the
  // whole rendering.
  commands.push_back({app, [options] {
                        const MemoryReserveQF reserve;
                        return RunRender(*options);
                      }});
}
