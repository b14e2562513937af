// qf render: renders a scene headlessly, exactly as the viewer does, and
// writes the 8-bit surface or the lattices' rectangles. With --png it runs
// the viewer's whole view on the headless display and writes what the window
// would show.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/headless_viewer.h"
#include "command.h"
#include "platform/png/png_writer.h"
#include "platform/translation/translation_utils.h"
#include "render/render.h"
#include "render/startup.h"

namespace {

struct RenderOptions {
  std::string scene = startup::kSceneFile;
  int turns = 1;
  std::string surface;
  bool bounds = false;
  std::string background = startup::kBackgroundFile;
  std::string png;
};

bool WritePgm(const std::string& path, BBitmap& bitmap, int width, int height) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "P5\n" << width << ' ' << height << "\n255\n";
  const auto* bits = static_cast<const char*>(bitmap.Bits());
  for (int y = 0; y < height; ++y)
    out.write(bits + static_cast<std::ptrdiff_t>(y) * bitmap.BytesPerRow(), width);
  out.close();
  return static_cast<bool>(out);
}

// Why the scene file cannot be read, or an empty string when it can.
std::string Unreadable(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "is a folder, not a scene file";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return "";
}

bool SceneReadable(const std::string& path) {
  const std::string why = Unreadable(path);
  if (why.empty()) return true;
  std::cerr << "qf render: " << path << ": cannot read the scene file: " << why << '\n';
  return false;
}

void PrintBounds(const RenderQF& renderer) {
  for (::Frame<LatticeQF>* node = renderer.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& l = *node->item;
    std::cout << "bounds " << node->name << ' ' << l.left << ' ' << l.top << ' ' << l.right << ' ' << l.bottom
              << '\n';
  }
}

// The whole view, as the window runs it: the background, N turns of
// restoring, rendering, compositing and copying, then the window's pixels.
int RunView(const RenderOptions& options) {
  if (!SceneReadable(options.scene)) return 2;
  const std::unique_ptr<BBitmap> image(BTranslationUtils::GetBitmap(options.background.c_str(), nullptr));
  if (image == nullptr) {
    std::cerr << "qf render: " << options.background << ": cannot read or decode the background image\n";
    return 2;
  }
  HeadlessViewerQF viewer(options.background.c_str(), options.scene.c_str());
  for (int turn = 1; turn <= options.turns; ++turn) viewer.Turn();

  std::string error;
  if (!WritePng(viewer.Screen(), options.png.c_str(), &error)) {
    std::cerr << "qf render: " << options.png << ": cannot write the PNG: " << error << '\n';
    return 2;
  }
  BBitmap& surface = *viewer.view->renderBitmap;
  if (!options.surface.empty() &&
      !WritePgm(options.surface, surface, surface.PixelWidth(), surface.PixelHeight())) {
    std::cerr << "qf render: " << options.surface << ": cannot write the surface\n";
    return 2;
  }
  if (options.bounds) PrintBounds(*viewer.view->renderer);
  return 0;
}

int RunRender(const RenderOptions& options) {
  if (!options.png.empty()) return RunView(options);
  constexpr int kWidth = startup::kSurfaceWidth;
  constexpr int kHeight = startup::kSurfaceHeight;
  const BRect frame(0, 0, kWidth - 1, kHeight - 1);
  BBitmap bitmap(frame, B_CMAP8, true, true);
  RenderQF renderer(frame, "RenderQF", &bitmap);

  if (!SceneReadable(options.scene)) return 2;
  if (!renderer.Load(options.scene.c_str())) {
    std::cerr << "qf render: " << options.scene << ": cannot read the scene file\n";
    return 2;
  }
  LatticeQF* lattice = startup::PlaceScene(renderer);
  if (lattice == nullptr) {
    std::cerr << "qf render: " << options.scene << ": warning: no lattice named \""
              << startup::kAnimatedLattice << "\"; nothing turns\n";
  }

  const bool progress = options.turns >= 10000;
  for (int turn = 1; turn <= options.turns; ++turn) {
    startup::TurnLattice(lattice);
    startup::BoundLattices(renderer);
    renderer.Render();
    if (progress && turn % 10000 == 0)
      std::cerr << "qf render: turn " << turn << " of " << options.turns << '\n';
  }

  if (!options.surface.empty() && !WritePgm(options.surface, bitmap, kWidth, kHeight)) {
    std::cerr << "qf render: " << options.surface << ": cannot write the surface\n";
    return 2;
  }
  if (options.bounds) PrintBounds(renderer);
  return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& qf, std::vector<Command>& commands) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* app =
      qf.add_subcommand("render", "Render a scene headlessly, as the viewer does, without a window");
  app->add_option("--scene", options->scene, "Scene file, relative to the current directory")
      ->capture_default_str();
  app->add_option("--turns", options->turns, "Turns of the animation to run")
      ->capture_default_str()
      ->check(CLI::Range(0, INT_MAX));
  app->add_option("--surface", options->surface, "Write the 8-bit surface after the last turn as binary PGM");
  app->add_flag("--bounds", options->bounds, "Print each lattice's rectangle after the last turn");
  app->add_option("--png", options->png,
                  "Run the viewer's whole view and write what its window shows after the last turn\n"
                  "(the background with the lattices' rectangles copied to it, 481 x 361) as PNG");
  app->add_option("--background", options->background,
                  "Background image for --png, relative to the current directory")
      ->capture_default_str();
  app->footer(
      "Runs in the current directory, like the viewer: texel files named by the scene are found there.\n"
      "Each turn turns the lattice \"Tazu\" by (1, 2, 1) degrees, recomputes every lattice's\n"
      "rectangle and renders one frame into a 480 x 360 surface.");
  commands.push_back({app, [options] { return RunRender(*options); }});
}
