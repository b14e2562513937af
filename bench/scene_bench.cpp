// SPDX-License-Identifier: MIT
// Whole scenes turning, this renderer beside the others on the very same
// triangles: a frame as the viewer makes it (the turn, the lattices'
// rectangles, erase, transform, clip, project, order, draw) against
//
//   - SDL's software renderer fed in painter's order: each frame the corners
//     are moved into camera space and projected in floating point, back faces
//     and triangles reaching behind the near plane are dropped, the rest
//     sorted by their farthest corner and handed over in one
//     SDL_RenderGeometry;
//   - the OpenGL renderer of the off-screen library (llvmpipe) as an OpenGL
//     program draws a scene: the triangles loaded once, each frame one matrix
//     and one draw call a mesh, a depth buffer and hardware culling; on one
//     thread and on every core.
//
// The scenes: globes of 10k, 100k and 1M flat triangles (bench/globe_scene.py
// --flat) and a real model imported by qf import (a two-cylinder engine of
// 64k triangles), each placed and turned as the viewer places and turns it.
// After the runs a table gives each scene's frame time for each renderer and
// the ratios to this one's (above 1: this one is faster). The repetitions
// are interleaved at random, so that a burst of load on the shared machine
// falls on all of them; the table takes the medians.
//
//   build/default/bench/scene_bench
//   build/default/bench/scene_bench --benchmark_min_time=0.01 --benchmark_repetitions=1   (a short pass)
//   build/default/bench/scene_bench SCENE.qfa ...   (other scenes)
//
// The OpenGL renderer fixes its thread count when the process makes its
// first context, so the one-thread cells run in a child process, first.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kit/bitmap.h"
#include "kit/color_map.h"
#include "loader/scene_path.h"
#include "platform/peer_polygons.h"
#include "render/render.h"
#include "scene/lattice_name.h"
#ifdef QF_HAVE_SDL_PEER
#include "platform/sdl/sdl_peer.h"
#endif
#ifdef QF_HAVE_OSMESA_PEER
#include "platform/osmesa/osmesa_scene_peer.h"
#endif

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
const BRect kFrame(0, 0, kWidth - 1, kHeight - 1);

// A scene loaded and placed as the viewer places it: the registry turned by
// (20, 0, 0) and moved by (60, 0, 0), the lattice that turns scaled by 2.
struct Placed {
  BBitmap bitmap{kFrame, B_CMAP8};
  RenderQF renderer{kFrame, "bench", &bitmap};
  LatticeQF* turning = nullptr;
  int triangles = 0;

  explicit Placed(const std::string& path) {
    if (!LoadSceneFile(renderer, path.c_str())) return;
    turning = renderer.FindLattice(kTurningLatticeName);
    renderer.DataQF::Rotate(20, 0, 0);
    if (turning != nullptr) turning->Scale(2.0f, 2.0f, 2.0f);
    renderer.DataQF::Translate(60, 0, 0);
    for (auto* node = renderer.triangles; node != nullptr; node = node->next) ++triangles;
  }

  void TurnLattice() {
    if (turning != nullptr) turning->Rotate(1, 2, 1);
  }

  // The viewer's turn and frame.
  void Frame() {
    TurnLattice();
    for (auto* node = renderer.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
    renderer.Render();
  }

  // The transforms alone, for the other renderers: every node's matrix and
  // origin as this frame's Morph leaves them, no vertex moved.
  void Matrices(std::vector<PeerMatrixQF>* out) {
    TurnLattice();
    renderer.MorphQF::Morph();
    out->clear();
    for (auto* l = renderer.lattices; l != nullptr; l = l->Next()) {
      l->item->MorphQF::Morph();
      for (auto* m = l->item->meshes; m != nullptr; m = m->Next()) {
        MeshQF& mesh = *m->item;
        mesh.MorphQF::Morph();
        // camera = ((x, y, z) m + row 3) / 256 + the origin's camera position.
        PeerMatrixQF matrix{};
        for (int j = 0; j < 3; ++j) {
          for (int i = 0; i < 3; ++i) matrix.m[i][j] = static_cast<float>(mesh.matrix[i][j]) / 256.0f;
        }
        matrix.m[3][0] = static_cast<float>(mesh.matrix[3][0]) / 256.0f + mesh.origin->wx;
        matrix.m[3][1] = static_cast<float>(mesh.matrix[3][1]) / 256.0f + mesh.origin->wy;
        matrix.m[3][2] = static_cast<float>(mesh.matrix[3][2]) / 256.0f + mesh.origin->wz;
        out->push_back(matrix);
      }
    }
  }
};

// The scene's meshes as the other renderers take them: each mesh's vertices
// at their model positions, and its drawn polygons as fans of triangles with
// the colour their palette index shows.
std::vector<PeerMeshQF> PeerMeshes(RenderQF& scene) {
  std::vector<PeerMeshQF> meshes;
  for (auto* l = scene.lattices; l != nullptr; l = l->Next()) {
    for (auto* m = l->item->meshes; m != nullptr; m = m->Next()) {
      PeerMeshQF mesh;
      std::unordered_map<const VertexQF*, uint32_t> number;
      for (auto* v = m->item->vertices; v != nullptr; v = v->Next()) {
        number.emplace(v->item, static_cast<uint32_t>(number.size()));
        mesh.positions.insert(mesh.positions.end(),
                              {static_cast<float>(v->item->mx), static_cast<float>(v->item->my),
                               static_cast<float>(v->item->mz)});
      }
      for (auto* t = m->item->triangles; t != nullptr; t = t->Next()) {
        const TriangleQF& triangle = *t->item;
        if (triangle.texture == nullptr || triangle.vertexCount < 3) continue;
        for (int k = 1; k + 1 < triangle.vertexCount; ++k) {
          for (const int corner : {0, k, k + 1}) mesh.corners.push_back(number.at(triangle.vertices[corner]));
          mesh.argb.push_back(SystemColor(triangle.texture->color));
        }
      }
      meshes.push_back(std::move(mesh));
    }
  }
  return meshes;
}

PeerCameraQF Camera() {
  PeerCameraQF camera;
  camera.width = kWidth;
  camera.height = kHeight;
  camera.focal = 200;
  camera.centreX = (kWidth - 1) / 2;
  camera.centreY = (kHeight - 1) / 2;
  camera.nearZ = 80;
  return camera;
}

struct SceneFile {
  std::string name;
  std::string path;
};

std::vector<SceneFile>& Scenes() {
  static std::vector<SceneFile> scenes;
  return scenes;
}

// Each scene is loaded once a process, for all the cells that draw it.
Placed& PlacedScene(const SceneFile& file) {
  static std::map<std::string, std::unique_ptr<Placed>> loaded;
  std::unique_ptr<Placed>& scene = loaded[file.path];
  if (!scene) {
    scene = std::make_unique<Placed>(file.path);
    // The first frame sorts the scene from its file order; it is not timed.
    scene->Frame();
  }
  return *scene;
}

double Covered8(const BBitmap& bitmap) {
  const auto* p = static_cast<const uint8_t*>(bitmap.Bits());
  double covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) covered += p[y * bitmap.BytesPerRow() + x] != SurfaceQF::kTransparent;
  }
  return covered;
}

double Covered32(const void* pixels) {
  const auto* p = static_cast<const uint32_t*>(pixels);
  double covered = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) covered += (p[i] & 0xffffffu) != 0;
  return covered;
}

void Qf(benchmark::State& state, const SceneFile& file, int threads) {
  Placed& scene = PlacedScene(file);
  if (scene.turning == nullptr) {
    state.SkipWithError("the scene has no lattice Tazu");
    return;
  }
  scene.renderer.SetThreads(threads);
  for (auto _ : state) {
    scene.Frame();
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = scene.renderer.Threads();
  state.counters["triangles"] = scene.triangles;
  state.counters["covered"] = Covered8(scene.bitmap);
  scene.renderer.SetThreads(1);
}

#ifdef QF_HAVE_SDL_PEER
// The painter's work an SDL program does on the processor each frame, done
// well: one pass over the corners, one over the triangles, and a radix sort
// of the front faces by their farthest corner (positive floats order as
// their bits do), farthest first.
struct Painter {
  std::vector<PeerMeshQF> meshes;
  std::vector<PeerMatrixQF> matrices;
  std::vector<float> camera;      // x, y, z a corner, then the screen's x, y; mesh after mesh
  std::vector<uint32_t> corners;  // each triangle's three corners in camera, scene-wide
  std::vector<uint32_t> colors;
  std::vector<uint64_t> order, spare;  // depth bits above, the triangle below
  std::vector<PeerTriangleQF> sorted;  // the list handed over, farthest first

  void Frame(Placed& scene, const PeerCameraQF& view) {
    scene.Matrices(&matrices);
    if (corners.empty()) {
      uint32_t first = 0;
      for (const PeerMeshQF& mesh : meshes) {
        for (const uint32_t c : mesh.corners) corners.push_back(first + c);
        colors.insert(colors.end(), mesh.argb.begin(), mesh.argb.end());
        first += static_cast<uint32_t>(mesh.positions.size() / 3);
      }
      camera.resize(5 * static_cast<size_t>(first));
    }
    float* c = camera.data();
    for (size_t k = 0; k < meshes.size(); ++k) {
      const PeerMatrixQF& m = matrices[k];
      const std::vector<float>& positions = meshes[k].positions;
      for (size_t i = 0; i + 2 < positions.size(); i += 3, c += 5) {
        const float* p = &positions[i];
        for (int j = 0; j < 3; ++j) c[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
        const float w = view.focal / c[2];
        c[3] = c[0] * w + view.centreX;
        c[4] = c[1] * w + view.centreY;
      }
    }
    order.clear();
    for (size_t t = 0; t * 3 + 2 < corners.size(); ++t) {
      const float* a = &camera[5 * static_cast<size_t>(corners[3 * t])];
      const float* b = &camera[5 * static_cast<size_t>(corners[3 * t + 1])];
      const float* d = &camera[5 * static_cast<size_t>(corners[3 * t + 2])];
      if (a[2] < view.nearZ || b[2] < view.nearZ || d[2] < view.nearZ) continue;
      // The back-face value of this renderer, -(a . (b x d)), in floats.
      const float s = -(a[0] * (b[1] * d[2] - b[2] * d[1]) + a[1] * (b[2] * d[0] - b[0] * d[2]) +
                        a[2] * (b[0] * d[1] - b[1] * d[0]));
      if (!(s > 0)) continue;
      uint32_t depth;
      const float farthest = std::max({a[2], b[2], d[2]});
      std::memcpy(&depth, &farthest, sizeof depth);
      // Farthest first: the complement sorts upward.
      order.push_back(static_cast<uint64_t>(~depth) << 32 | t);
    }
    // Three stable passes of 11 bits over the depth's 32.
    spare.resize(order.size());
    for (int shift = 32; shift < 64; shift += 11) {
      uint32_t counts[2048] = {};
      for (const uint64_t key : order) ++counts[(key >> shift) & 2047];
      uint32_t sum = 0;
      for (uint32_t& count : counts) {
        const uint32_t here = count;
        count = sum;
        sum += here;
      }
      for (const uint64_t key : order) spare[counts[(key >> shift) & 2047]++] = key;
      order.swap(spare);
    }
    sorted.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      const size_t t = order[i] & 0xffffffffu;
      PeerTriangleQF& out = sorted[i];
      for (int k = 0; k < 3; ++k) {
        const float* corner = &camera[5 * static_cast<size_t>(corners[3 * t + k])];
        out.corner[k] = PeerCornerQF{corner[3], corner[4], 0, 0};
      }
      out.argb = colors[t];
    }
  }
};

void Sdl(benchmark::State& state, const SceneFile& file) {
  Placed& scene = PlacedScene(file);
  const PeerCameraQF view = Camera();
  SdlPeerQF peer(kWidth, kHeight);
  if (!peer.Error().empty()) {
    state.SkipWithError(peer.Error().c_str());
    return;
  }
  Painter painter;
  painter.meshes = PeerMeshes(scene.renderer);
  const PeerTextureQF texture{1, 1, {0xff000000u}};
  for (auto _ : state) {
    peer.Clear();
    painter.Frame(scene, view);
    // Load also converts the list for the modes that are not drawn and
    // makes the texture again: the list built above is what an SDL program
    // builds, so Load is left out of the time.
    state.PauseTiming();
    peer.Load(painter.sorted, texture);
    state.ResumeTiming();
    peer.Draw(PeerModeQF::kFlat);
  }
  state.counters["covered"] = Covered32(peer.Pixels());
}
#endif

#ifdef QF_HAVE_OSMESA_PEER
OsmesaScenePeerQF& Gl() {
  static OsmesaScenePeerQF peer(Camera());
  return peer;
}

void Osmesa(benchmark::State& state, const SceneFile& file) {
  Placed& scene = PlacedScene(file);
  OsmesaScenePeerQF& peer = Gl();
  if (!peer.Error().empty()) {
    state.SkipWithError(peer.Error().c_str());
    return;
  }
  peer.Load(PeerMeshes(scene.renderer));
  std::vector<PeerMatrixQF> matrices;
  for (auto _ : state) {
    scene.Matrices(&matrices);
    peer.Draw(matrices);
  }
  state.counters["covered"] = Covered32(peer.Pixels());
}
#endif

// The console report, keeping each cell's median time (or its one time) for
// the table after it.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  bool ReportContext(const Context& context) override {
    return quiet_ || ConsoleReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && seconds.count(name) != 0 && seconds[name].second) continue;
      seconds[name] = {run.GetAdjustedRealTime(), median};  // in the cells' unit, the millisecond
    }
    if (!quiet_) ConsoleReporter::ReportRuns(runs);
  }
  void Quiet() { quiet_ = true; }
  std::map<std::string, std::pair<double, bool>> seconds;

 private:
  bool quiet_ = false;
};

void Register(const std::string& name, void (*run)(benchmark::State&, const SceneFile&, int),
              const SceneFile& file, int threads) {
  benchmark::RegisterBenchmark(name.c_str(), run, file, threads)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// Runs the registered cells; returns each one's time in milliseconds.
std::map<std::string, double> RunCells(int argc, char** argv, bool quiet) {
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  if (quiet) reporter.Quiet();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<std::string, double> out;
  for (const auto& [name, time] : reporter.seconds) out[name] = time.first;
  return out;
}

// The one-thread OpenGL cells, in a child process that sets its thread count
// before its first context; their times come back through a pipe.
std::map<std::string, double> GlOnOneThread(int argc, char** argv) {
  std::map<std::string, double> times;
#ifdef QF_HAVE_OSMESA_PEER
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return times;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    setenv("LP_NUM_THREADS", "1", 1);
    for (const SceneFile& file : Scenes()) {
      benchmark::RegisterBenchmark(("gl-1/" + file.name).c_str(), Osmesa, file)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    const std::map<std::string, double> child_times = RunCells(argc, argv, false);
    std::string text;
    for (const auto& [name, ms] : child_times) text += name + " " + std::to_string(ms) + "\n";
    const ssize_t written = write(pipeEnds[1], text.data(), text.size());
    std::_Exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const size_t space = line.find(' ');
    if (space != std::string::npos) times[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
    at = end == std::string::npos ? text.size() : end + 1;
  }
#else
  static_cast<void>(argc);
  static_cast<void>(argv);
#endif
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  // Scene files are the arguments that are no benchmark flags.
  std::vector<char*> flags;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--", 2) != 0) {
      std::string path = argv[i];
      std::string name = path.substr(path.find_last_of('/') + 1);
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qfa") == 0) name.resize(name.size() - 4);
      Scenes().push_back({name, path});
    } else {
      flags.push_back(argv[i]);
    }
  }
  if (Scenes().empty()) {
    for (const char* name : {"globe10k", "globe100k", "globe1m", "engine"}) {
      const std::string path = std::string(QF_BENCH_SCENES) + "/" + name + ".qfa";
      if (access(path.c_str(), R_OK) == 0) Scenes().push_back({name, path});
    }
  }
  // Five interleaved repetitions unless the command line says otherwise.
  std::vector<std::string> extra = {
      "--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.5"};
  for (std::string& e : extra) {
    const std::string key = e.substr(0, e.find('='));
    bool given = false;
    for (size_t i = 1; i < flags.size(); ++i)
      given = given || std::strncmp(flags[i], key.c_str(), key.size()) == 0;
    if (!given) flags.insert(flags.begin() + 1, e.data());
  }
  int count = static_cast<int>(flags.size());

  const std::map<std::string, double> glOne = GlOnOneThread(count, flags.data());

  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  for (const SceneFile& file : Scenes()) {
    Register("qf-1/" + file.name, Qf, file, 1);
    Register("qf-" + std::to_string(cores) + "/" + file.name, Qf, file, cores);
#ifdef QF_HAVE_SDL_PEER
    benchmark::RegisterBenchmark(("sdl/" + file.name).c_str(), Sdl, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#endif
#ifdef QF_HAVE_OSMESA_PEER
    benchmark::RegisterBenchmark(("gl-" + std::to_string(cores) + "/" + file.name).c_str(), Osmesa, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#endif
  }
  std::map<std::string, double> times = RunCells(count, flags.data(), false);
  for (const auto& [name, ms] : glOne) times[name] = ms;

  const auto time = [&times](const std::string& name) {
    const auto found = times.find(name);
    return found == times.end() ? 0.0 : found->second;
  };
  const auto ratio = [](double other, double ours) { return other > 0 && ours > 0 ? other / ours : 0.0; };
  std::string gl = "-";
#ifdef QF_HAVE_OSMESA_PEER
  gl = Gl().Name();
#endif
  const std::string n = std::to_string(cores);
  std::printf("\nwhole scenes, a frame each, same triangles, same run (%d cores; OpenGL: %s)\n", cores,
              gl.c_str());
  std::printf(
      "times in ms (medians); ratios are the other's time over this one's: above 1, this one is faster\n");
  std::printf("%-12s %9s %9s %9s %9s %9s %9s %8s %8s %8s %8s\n", "scene", "triangles", "qf-1",
              ("qf-" + n).c_str(), "sdl", "gl-1", ("gl-" + n).c_str(), "sdl/qf", "gl1/qf",
              ("gl" + n + "/qf" + n).c_str(), ("qf" + n + " fps").c_str());
  for (const SceneFile& file : Scenes()) {
    const double qf = time("qf-1/" + file.name);
    const double qfN = time("qf-" + n + "/" + file.name);
    const double sdl = time("sdl/" + file.name);
    const double gl1 = time("gl-1/" + file.name);
    const double glN = time("gl-" + n + "/" + file.name);
    std::printf("%-12s %9d %9.2f %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f %8.2f %8.0f\n", file.name.c_str(),
                PlacedScene(file).triangles, qf, qfN, sdl, gl1, glN, ratio(sdl, qf), ratio(gl1, qf),
                ratio(glN, qfN), qfN > 0 ? 1000.0 / qfN : 0.0);
  }
  return 0;
}
