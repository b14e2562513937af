// qf render: renders a scene headlessly, exactly as the viewer does, and
// writes the 8-bit surface or the lattices' rectangles.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "command.h"
#include "render/render.h"
#include "render/startup.h"

namespace {

struct RenderOptions {
  std::string scene = startup::kSceneFile;
  int turns = 1;
  std::string surface;
  bool bounds = false;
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

int RunRender(const RenderOptions& options) {
  constexpr int kWidth = startup::kSurfaceWidth;
  constexpr int kHeight = startup::kSurfaceHeight;
  const BRect frame(0, 0, kWidth - 1, kHeight - 1);
  BBitmap bitmap(frame, B_CMAP8, true, true);
  RenderQF renderer(frame, "RenderQF", &bitmap);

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
  if (options.bounds) {
    for (::Frame<LatticeQF>* node = renderer.lattices; node != nullptr; node = node->Next()) {
      const LatticeQF& l = *node->item;
      std::cout << "bounds " << node->name << ' ' << l.left << ' ' << l.top << ' ' << l.right << ' '
                << l.bottom << '\n';
    }
  }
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
      ->check(CLI::NonNegativeNumber);
  app->add_option("--surface", options->surface, "Write the 8-bit surface after the last turn as binary PGM");
  app->add_flag("--bounds", options->bounds, "Print each lattice's rectangle after the last turn");
  app->footer(
      "Runs in the current directory, like the viewer: texel files named by the scene are found there.\n"
      "Each turn turns the lattice \"Tazu\" by (1, 2, 1) degrees, recomputes every lattice's\n"
      "rectangle and renders one frame into a 480 x 360 surface.");
  commands.push_back({app, [options] { return RunRender(*options); }});
}
