// SPDX-License-Identifier: MIT
// qf bench: how fast a scene turns here. Loads the scene, places it as the
// viewer places the demo, and turns it frame after frame into the viewer's
// 480 x 360 surface, timing each stage of the frame.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_files.h"
#include "app/limit_options.h"
#include "app/view_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "loader/load_messages.h"
#include "scene_tools.h"
#include "view/scene_view.h"

namespace {

constexpr const char* kProgram = "qf bench";
using Clock = std::chrono::steady_clock;

struct BenchOptions {
  std::string scene;
  int turns = 0;  // 0: as many as fit in seconds
  double seconds = 2.0;
  int threads = 0;  // 0: one for each core
  LoadLimitsQF limits;
};

// The rows of the table: what the command itself does between frames (the
// lattices' turn and rectangles), then the renderer's stages.
constexpr int kTurnRow = 0;
constexpr int kRows = 1 + RenderQF::kStageCount;
// The table prints them as a frame runs them: the near clip with the
// projection, and the screen clip with the extents, are one walk each.
struct PrintedRow {
  const char* name;
  int first, last;  // the rows it adds up
};
constexpr PrintedRow kPrinted[] = {{"turn", 0, 0},
                                   {"erase", 1, 1},
                                   {"transform", 2, 2},
                                   {"near clip, project", 3, 4},
                                   {"screen clip, extents", 5, 6},
                                   {"depth sort", 7, 7},
                                   {"overlap pass", 8, 8},
                                   {"draw", 9, 9}};
static_assert(kPrinted[std::size(kPrinted) - 1].last == kRows - 1);

// Time spent in each row, in clock ticks: each call adds the time since the
// last one to the row that just ended.
struct StageTimes {
  Clock::duration spent[kRows] = {};
  Clock::time_point last;

  void End(int row) {
    const Clock::time_point now = Clock::now();
    spent[row] += now - last;
    last = now;
  }
  static void StageEnded(void* context, RenderQF::Stage stage) {
    static_cast<StageTimes*>(context)->End(1 + static_cast<int>(stage));
  }
  Clock::duration Total() const {
    Clock::duration total{};
    for (const Clock::duration d : spent) total += d;
    return total;
  }
};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int RunBench(const BenchOptions& options) {
  // The start-up placement; "Tazu" turns as in the viewer, or every lattice
  // of a scene without one. Each frame makes the surface and the
  // rectangles; nothing is composed.
  ViewSettingsQF settings;
  settings.scene = options.scene.empty() ? DemoFile(startup::kSceneFile) : options.scene;
  settings.limits = options.limits;
  settings.threads = options.threads;
  settings.chooseTurning = true;
  settings.compose = false;
  const std::string& scene = settings.scene;
  SceneViewQF view(settings, nullptr, std::make_unique<LoadReportQF>("qf bench: ", scene, std::cerr));
  RenderQF& renderer = view.Renderer();
  if (renderer.loadStatus == FileQF::kNotLoaded) {
    // Memory ran out outside the loader's own steps.
    std::cerr << kProgram << ": out of memory\n";
    return 2;
  }
  if (renderer.loadStatus != FileQF::kLoaded) {
    std::cerr << kProgram << ": " << scene << ": " << SceneLoadError(renderer) << '\n';
    return 2;
  }
  FrameComposerQF& frame = view.Composer();
  const auto turn = [&] {
    view.TurnLattices();
    frame.Refresh();
  };

  // The first frame sorts the scene from its file order; it is timed alone.
  const Clock::time_point firstStart = Clock::now();
  turn();
  frame.RenderSurface();
  const Clock::duration first = Clock::now() - firstStart;

  StageTimes times;
  renderer.stageClock = &StageTimes::StageEnded;
  renderer.stageContext = &times;
  const Clock::duration budget =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  const Clock::time_point start = Clock::now();
  int turns = 0;
  while (options.turns > 0 ? turns < options.turns : (turns == 0 || Clock::now() - start < budget)) {
    if (io::InterruptRequested()) {
      std::cerr << kProgram << ": interrupted\n";
      return 2;
    }
    times.last = Clock::now();
    turn();
    times.End(kTurnRow);
    frame.RenderSurface();
    ++turns;
  }
  renderer.stageClock = nullptr;

  const double total = Milliseconds(times.Total());
  const double perTurn = total / turns;
  std::printf("scene %s\n", Escaped(scene).c_str());
  std::printf("triangles %d, lattices turning %zu, surface %d x %d, threads %d\n", view.Triangles(),
              view.Turning().size(), startup::kSurfaceWidth, startup::kSurfaceHeight, renderer.Threads());
  std::printf("first turn %.3f ms\n", Milliseconds(first));
  std::printf("%d turns in %.3f s: %.1f turns per second, %.4f ms a turn\n", turns, total / 1000.0,
              perTurn > 0 ? 1000.0 / perTurn : 0.0, perTurn);
  std::printf("%-20s %7s %10s\n", "stage", "share", "ms a turn");
  for (const PrintedRow& row : kPrinted) {
    Clock::duration spent{};
    for (int r = row.first; r <= row.last; ++r) spent += times.spent[r];
    const double ms = Milliseconds(spent);
    std::printf("%-20s %5.1f %% %10.4f\n", row.name, total > 0 ? 100.0 * ms / total : 0.0, ms / turns);
  }
  return 0;
}

}  // namespace

void AddBenchCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto options = std::make_shared<BenchOptions>();
  CLI::App* app =
      qf.add_subcommand("bench", "Time how fast a scene turns here, and where each frame's time goes");
  app->add_option("SCENE", options->scene,
                  "A scene file (default: the demo). Its texel files are found beside it.");
  app->add_option("--turns", options->turns, "Turns to time (default: as many as fit in --seconds)")
      ->check(WholeNumber(1, 100000000));
  app->add_option("--seconds", options->seconds, "How long to turn when --turns is not given (default 2)")
      ->check(DecimalNumber(0, 3600));
  AddThreadOption(*app, options->threads);
  AddLimitOptions(*app, options->limits);
  app->footer(
      "The scene is placed as the viewer places the demo; the lattice \"Tazu\" turns, or every\n"
      "lattice when the scene has none. Each turn draws one frame into a 480 x 360 surface. The\n"
      "first turn, which orders the scene from its file order, is timed alone; then the turns\n"
      "per second and each stage's share of their time are printed.\n\n" +
      LimitsHelpText());
  commands.push_back({app, [options] {
                        const MemoryReserveQF reserve;
                        return RunBench(*options);
                      }});
}
