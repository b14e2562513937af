// SPDX-License-Identifier: MIT
// The loader on a grid mesh of 10k to 1M triangles (and about half as many
// vertices), with the indexes and with the walk the loader first used (its
// plain twin, lookups.walk). The walk is quadratic: it is run on the small
// sizes only. Read the figures as ratios within one run.
//
//   build/default/bench/loader_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "io/output_file.h"
#include "loader/file.h"

namespace {

// A grid of side x side vertices, numbered row by row, with two triangles a
// cell written after all of them: a corner is then looked up anywhere in the
// list. Every tenth vertex number is given twice, as converters sometimes do.
std::string GridScene(int side) {
  std::string text = "Lattice: Grid\nMesh: Sheet\n";
  char line[96];
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      std::snprintf(line, sizeof line, "Vertex: %d %d %d 0\n", r * side + c, c - side / 2, r - side / 2);
      text += line;
      if ((r * side + c) % 10 == 0) text += line;
    }
  }
  text += "Texture: 1\nMode: kPolygon\nColor: 42\nEnd: Texture\n";
  int number = 0;
  for (int r = 0; r + 1 < side; ++r) {
    for (int c = 0; c + 1 < side; ++c) {
      const int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
      std::snprintf(line, sizeof line, "Triangle: %d %d %d %d 1\n", number++, a, d, e);
      text += line;
      std::snprintf(line, sizeof line, "Triangle: %d %d %d %d 1\n", number++, a, e, b);
      text += line;
    }
  }
  return text + "End: Mesh\nEnd: Lattice\n";
}

// One scene file per size, written once and removed at exit.
struct SceneFiles {
  std::map<int, std::string> paths;
  ~SceneFiles() {
    for (const auto& [side, path] : paths) std::remove(path.c_str());
  }
  const std::string& For(int side) {
    auto found = paths.find(side);
    if (found != paths.end()) return found->second;
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/qf-loader-bench-" +
                             std::to_string(getpid()) + "-" + std::to_string(side) + ".qfa";
    const std::string text = GridScene(side);
    std::string error;
    if (!io::WriteFile(path, text.data(), text.size(), &error)) std::fprintf(stderr, "%s\n", error.c_str());
    return paths.emplace(side, path).first->second;
  }
};
SceneFiles files;

// args: side of the grid, walk (0 or 1).
void BM_Load(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::string& path = files.For(side);
  for (auto _ : state) {
    auto scene = std::make_unique<FileQF>();
    scene->lookups.walk = state.range(1) != 0;
    if (!scene->Load(path.c_str())) state.SkipWithError("the scene file did not load");
    benchmark::DoNotOptimize(scene->triangles);
    // Freeing the model is not loading it (the viewer leaves it to the end
    // of the process); it is kept out of the time.
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["vertices"] = static_cast<double>(side) * side;
  state.counters["triangles"] = 2.0 * (side - 1) * (side - 1);
}
BENCHMARK(BM_Load)
    ->ArgNames({"side", "walk"})
    ->Args({72, 0})   // 10k triangles
    ->Args({225, 0})  // 100k
    ->Args({708, 0})  // 1M
    ->Args({72, 1})
    ->Args({123, 1})  // 30k: the walk is already 9 times the 10k load
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
