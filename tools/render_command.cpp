// SPDX-License-Identifier: MIT
// qf render: renders a scene headlessly, exactly as the viewer does, and
// writes the 8-bit surface, the lattices' rectangles, or with --png what the
// viewer's window shows (the whole view run on the headless display).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/app_window.h"
#include "app/headless_viewer.h"
#include "app/limit_options.h"
#include "app/view_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "io/output_file.h"
#include "loader/load_messages.h"
#include "platform/gif/gif_animation.h"
#include "platform/png/png_writer.h"
#include "scene_tools.h"
#include "view/scene_view.h"

namespace {

constexpr const char* kProgram = "qf render";

struct RenderOptions {
  ViewOptions view;
  int turns = -1;  // -1: as many as the output asks for
  std::string surface;
  bool bounds = false;
  std::string png;
  std::string gif;
  std::string pngSequence;
  int frames = 360;
  const CLI::Option* pngOption = nullptr;
  const CLI::Option* surfaceOption = nullptr;
  const CLI::Option* gifOption = nullptr;
  const CLI::Option* sequenceOption = nullptr;
};

// Each frame of an animation shows for 2 hundredths of a second: the
// viewer's 60 turns a second as near as a GIF can say it.
constexpr int kGifDelayCentiseconds = 2;

// The file name of frame n of a sequence: the pattern's one %d, %Nd or %0Nd
// replaced by n. Empty when the pattern has no such conversion, more than
// one, or any other % than "%%".
std::string SequenceName(const std::string& pattern, int n) {
  std::string name;
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    const bool zeros = j < pattern.size() && pattern[j] == '0';
    if (zeros) ++j;
    int width = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
      width = width * 10 + (pattern[j++] - '0');
    if (j >= pattern.size() || pattern[j] != 'd' || width > 12) return "";
    std::string digits = std::to_string(n);
    if (digits.size() < static_cast<size_t>(width))
      digits.insert(0, static_cast<size_t>(width) - digits.size(), zeros ? '0' : ' ');
    name += digits;
    ++conversions;
    i = j;
  }
  return conversions == 1 ? name : "";
}

void Say(const std::string& file, const std::string& message) {
  std::cerr << kProgram << ": " << file << ": " << message << '\n';
}

// Turn after turn, with a line of progress on a terminal once the work has
// taken a second; false when a signal asked to stop.
class Progress {
 public:
  explicit Progress(int turns) : turns_(turns), terminal_(isatty(STDERR_FILENO) != 0) {}
  ~Progress() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  bool Next(int turn) {
    if (io::InterruptRequested()) return false;
    if (!terminal_ || (turn & 63) != 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return true;
    last_ = now;
    shown_ = true;
    std::fprintf(stderr, "\r%s: turn %d of %d (%d %%)", kProgram, turn, turns_,
                 static_cast<int>(100.0 * turn / turns_));
    return true;
  }

 private:
  int turns_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_;
};

bool WritePgm(const std::string& path, const BBitmap& bitmap, std::string* error) {
  const int width = bitmap.PixelWidth();
  const int height = bitmap.PixelHeight();
  std::string bytes = "P5\n" + std::to_string(width) + ' ' + std::to_string(height) + "\n255\n";
  const auto* bits = static_cast<const char*>(bitmap.Bits());
  for (int y = 0; y < height; ++y)
    bytes.append(bits + static_cast<std::ptrdiff_t>(y) * bitmap.BytesPerRow(), static_cast<size_t>(width));
  return io::WriteFile(path, bytes.data(), bytes.size(), error);
}

void PrintBounds(const RenderQF& renderer) {
  for (::Frame<LatticeQF>* node = renderer.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& l = *node->item;
    std::cout << "bounds " << node->name << ' ' << l.left << ' ' << l.top << ' ' << l.right << ' ' << l.bottom
              << '\n';
  }
}

// The outputs the run writes, once the turns are done.
int WriteOutputs(const RenderOptions& options, const BBitmap* screen, const BBitmap& surface,
                 const RenderQF& renderer) {
  std::string error;
  if (screen != nullptr && !WritePng(*screen, options.png.c_str(), &error)) {
    Say(options.png, "cannot write the PNG: " + error);
    return 2;
  }
  if (!options.surface.empty() && !WritePgm(options.surface, surface, &error)) {
    Say(options.surface, "cannot write the surface: " + error);
    return 2;
  }
  if (options.bounds) PrintBounds(renderer);
  return 0;
}

int Interrupted() {
  std::cerr << kProgram << ": interrupted\n";
  return 2;
}

// The whole view on the headless display: the PNG after --turns turns, and
// an animation of --frames turns from there.
int RunView(const RenderOptions& options, const ViewQF::Settings& settings,
            std::unique_ptr<SceneViewQF> scene, int turns) {
  HeadlessViewerQF viewer(settings, std::move(scene));
  // The view has said why; a picture of what it could not load is no success.
  if (!viewer.View().LoadFailure().empty()) return 2;
  const bool animation = !options.gif.empty() || !options.pngSequence.empty();
  const int last = animation ? turns + options.frames - 1 : turns;
  const BBitmap& screen = viewer.Screen();
  GifAnimation gif(screen.PixelWidth(), screen.PixelHeight(), kGifDelayCentiseconds);
  std::string error;
  // No turn at all: the window as it first shows.
  if (turns == 0 && !options.png.empty() && !WritePng(screen, options.png.c_str(), &error)) {
    Say(options.png, "cannot write the PNG: " + error);
    return 2;
  }
  Progress progress(last);
  for (int turn = 1; turn <= last; ++turn) {
    if (!progress.Next(turn)) return Interrupted();
    viewer.Turn();
    if (turn < turns) continue;
    if (turn == turns && !options.png.empty() && !WritePng(screen, options.png.c_str(), &error)) {
      Say(options.png, "cannot write the PNG: " + error);
      return 2;
    }
    if (!options.gif.empty() && !gif.AddFrame(screen, &error)) {
      Say(options.gif, "cannot write the GIF: " + error);
      return 2;
    }
    if (!options.pngSequence.empty()) {
      const std::string name = SequenceName(options.pngSequence, turn - turns + 1);
      if (!WritePng(screen, name.c_str(), &error)) {
        Say(name, "cannot write the frame: " + error);
        return 2;
      }
    }
  }
  if (!options.gif.empty() && !gif.Write(options.gif, &error)) {
    Say(options.gif, "cannot write the GIF: " + error);
    return 2;
  }
  RenderOptions rest = options;
  rest.png.clear();
  SceneViewQF& shown = viewer.View().Scene();
  return WriteOutputs(rest, nullptr, shown.Composer().Surface(), shown.Renderer());
}

// The surface and the rectangles alone: the view's turns without a picture,
// so no background is read and nothing is composed.
int RunSurface(const RenderOptions& options, SceneViewQF& view, const LoadReportQF& report, int turns) {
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
  if (view.Turning().empty()) {
    const ViewSettingsQF& settings = view.Settings();
    const std::string name = settings.turn.empty() ? std::string(kTurningLatticeName) : settings.turn;
    const std::string why = report.WhyNoLattice(renderer, name.c_str());
    Say(settings.scene,
        "warning: no lattice named \"" + name + "\"; nothing turns" + (why.empty() ? "" : " (" + why + ")"));
  }
  Progress progress(turns);
  for (int turn = 1; turn <= turns; ++turn) {
    if (!progress.Next(turn)) return Interrupted();
    view.Turn(ViewRequestsQF(), nullptr);
  }
  return WriteOutputs(options, nullptr, view.Composer().Surface(), renderer);
}

// The texel files the scene names are read too: none may be written over.
bool TexelFilesClash(io::RunFiles& files, const SceneViewQF& view) {
  for (const TexelFileQF& texels : view.TexelFiles())
    files.AddInput(texels.path, "a texel file of the scene");
  const std::string clash = files.Clash();
  if (clash.empty()) return false;
  std::cerr << kProgram << ": " << clash << '\n';
  return true;
}

int RunRender(RenderOptions& options) {
  ViewQF::Settings settings;
  std::string error;
  if (!MakeViewSettings(options.view, kProgram, &settings, &error)) {
    std::cerr << kProgram << ": " << error << '\n';
    return 2;
  }
  for (const CLI::Option* given :
       {options.pngOption, options.surfaceOption, options.gifOption, options.sequenceOption}) {
    if (given->count() > 0 && given->as<std::string>().empty()) {
      std::cerr << kProgram << ": " << given->get_name() << ": the path is empty\n";
      return 2;
    }
  }
  // A picture shows the scene: the first turn composes the rectangles of
  // before any frame, so it is taken after the second.
  // An animation starts at that turn too and goes on for --frames turns.
  const bool animation = !options.gif.empty() || !options.pngSequence.empty();
  const bool picture = !options.png.empty() || animation;
  const int turns = options.turns >= 0 ? options.turns : picture ? 2 : 1;
  if (animation && (turns < 1 || options.frames < 1 || options.frames > INT_MAX - turns)) {
    std::cerr << kProgram << ": an animation needs --turns of at least 1 and --frames from 1 to "
              << INT_MAX - std::max(turns, 1) << '\n';
    return 2;
  }
  if (!options.pngSequence.empty() && SequenceName(options.pngSequence, 1).empty()) {
    std::cerr << kProgram << ": --png-sequence: \"" << options.pngSequence
              << "\" needs one %d (or %04d and the like) for the frame number, and no other %\n";
    return 2;
  }

  io::RunFiles files;
  files.AddInput(settings.view.scene, "the scene file");
  if (picture && !settings.background.empty()) files.AddInput(settings.background, "the background");
  if (!options.png.empty()) files.AddOutput(options.png, "the PNG");
  if (!options.surface.empty()) files.AddOutput(options.surface, "the surface");
  if (!options.gif.empty()) files.AddOutput(options.gif, "the GIF");
  if (!options.pngSequence.empty()) {
    for (int n = 1; n <= options.frames; ++n)
      files.AddOutput(SequenceName(options.pngSequence, n), "a frame");
  }
  if (const std::string clash = files.Clash(); !clash.empty()) {
    std::cerr << kProgram << ": " << clash << '\n';
    return 2;
  }

  if (!picture) {
    // The scene is read once; its notes say what hides a missing lattice.
    ViewSettingsQF surfaceOnly = settings.view;
    surfaceOnly.compose = false;
    auto report = std::make_unique<LoadReportQF>("qf render: ", settings.view.scene, std::cerr);
    const LoadReportQF& notes = *report;
    SceneViewQF view(WindQF::kSurfaceWidth, WindQF::kSurfaceHeight, surfaceOnly, nullptr, std::move(report));
    if (view.Renderer().loadStatus == FileQF::kCannotOpen) {
      Say(settings.view.scene, SceneLoadError(view.Renderer()));
      return 2;
    }
    if (TexelFilesClash(files, view)) return 2;
    return RunSurface(options, view, notes, turns);
  }
  std::unique_ptr<SceneViewQF> view =
      ViewQF::OpenSceneView(settings, WindQF::kSurfaceWidth, WindQF::kSurfaceHeight);
  if (view->Renderer().loadStatus == FileQF::kCannotOpen) {
    Say(settings.view.scene, SceneLoadError(view->Renderer()));
    return 2;
  }
  if (TexelFilesClash(files, *view)) return 2;
  return RunView(options, settings, std::move(view), turns);
}

}  // namespace

void AddRenderCommand(CLI::App& qf, std::vector<Command>& commands) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* app =
      qf.add_subcommand("render", "Render a scene headlessly, as the viewer does, without a window");
  AddViewOptions(*app, options->view);
  app->add_option("--turns", options->turns,
                  "Turns of the animation to run (default 2 with --png, so that the picture shows the\n"
                  "scene; 1 otherwise)")
      ->check(WholeNumber(0, INT_MAX));
  options->surfaceOption =
      app->add_option("--surface", options->surface,
                      "Write the 8-bit surface after the last turn as binary PGM (\"-\": standard output)");
  app->add_flag("--bounds", options->bounds, "Print each lattice's rectangle after the last turn");
  options->pngOption =
      app->add_option("--png,-o,--output", options->png,
                      "Run the viewer's whole view and write what its window shows after the last turn\n"
                      "(the background with the lattices' rectangles copied to it, 481 x 361) as PNG");
  options->gifOption = app->add_option(
      "--gif", options->gif,
      "Write what the window shows for --frames turns, from the turn --turns names, as a looping\n"
      "animated GIF (one palette for all frames; exact where the colours fit in 256)");
  options->sequenceOption = app->add_option(
      "--png-sequence", options->pngSequence,
      "Write the same frames as PNG files named by a pattern with one %d, e.g. 'frame-%04d.png'\n"
      "(numbered from 1)");
  app->add_option("--frames", options->frames,
                  "Frames of --gif and --png-sequence (default 360: a whole turn)")
      ->check(WholeNumber(1, 1000000));
  app->footer(
      "Texel files named by the scene are found beside the scene file. Each turn turns the\n"
      "turning lattices by the spin, recomputes every lattice's rectangle and renders one frame\n"
      "into a 480 x 360 surface. Outputs are written whole or not at all, and never over an input.");
  commands.push_back({app, [options] {
                        const MemoryReserveQF reserve;
                        return RunRender(*options);
                      }});
}
