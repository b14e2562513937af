// SPDX-License-Identifier: MIT
// Import timings: a textured GLB torus of 120 050 triangles through the
// whole of qf import's work (read, clean, place, light, palette, texel
// file, scene text). Peak memory is measured on the command itself:
//   import_bench --write-model big.glb && /usr/bin/time -v qf import big.glb
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "model/clean.h"
#include "model/convert.h"
#include "model_files.h"
#include "platform/assimp/model_reader.h"

namespace {

constexpr int kTorusSide = 245;  // 2 x 245 x 245 = 120 050 triangles

const std::string& ModelPath() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("qf_import_bench_" + std::to_string(getpid()) + ".glb"))
            .string();
    fixtures::WriteBytes(p, fixtures::GlbTorus(kTorusSide, fixtures::PatternPng(512)));
    return p;
  }();
  return path;
}

void BM_ImportGlb(benchmark::State& state) {
  const std::string& path = ModelPath();
  int64_t triangles = 0;
  for (auto _ : state) {
    model::Mesh mesh;
    ModelReadReportQF report;
    std::string error;
    if (!ReadModel(path, {}, &mesh, &report, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    model::DropCounts drops;
    model::JoinIdenticalVertices(mesh);
    model::CleanFaces(mesh, &drops);
    model::Converted out;
    if (!model::Convert(std::move(mesh), {}, &out, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    triangles = out.triangles;
    benchmark::DoNotOptimize(out.scene.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}
BENCHMARK(BM_ImportGlb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-model") == 0) {
    fixtures::WriteBytes(argv[2], fixtures::GlbTorus(kTorusSide, fixtures::PatternPng(512)));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove(ModelPath());
  return 0;
}
