// SPDX-License-Identifier: MIT
// This renderer beside other software renderers on the very same polygon
// lists: SDL's software renderer into a 32-bit surface and, when its library
// is there, the off-screen OpenGL renderer, with memset and memcpy of the
// surface as floors. Lists of 100, 1 000 and 10 000 small (about 10 px
// across), medium (40 px) and large (150 px) polygons, all on the surface,
// drawn as wire, flat or textured (64 x 64 texels, nearest texel). Each pass
// draws the whole list on the last pass's pixels; the other renderers are
// waited for until their pixels are written.
//
// After the runs a table gives each list's time for this renderer on one
// thread and on all cores, and the others' times as ratios to it (above 1:
// this one is faster), with this renderer's pixel rate against the floors'.
// The OpenGL renderer takes its thread count from LP_NUM_THREADS when the
// program starts; run once as it is and once with LP_NUM_THREADS=1:
//
//   build/default/bench/peer_bench
//   LP_NUM_THREADS=1 build/default/bench/peer_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "kit/bitmap.h"
#include "platform/peer_polygons.h"
#include "render/render.h"
#ifdef QF_HAVE_SDL_PEER
#include "platform/sdl/sdl_peer.h"
#endif
#ifdef QF_HAVE_OSMESA_PEER
#include "platform/osmesa/osmesa_peer.h"
#endif

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
const BRect kFrame(0, 0, kWidth - 1, kHeight - 1);
constexpr int kTexels = 64;

const char* ModeName(PeerModeQF mode) {
  switch (mode) {
    case PeerModeQF::kWire:
      return "wire";
    case PeerModeQF::kFlat:
      return "flat";
    case PeerModeQF::kTexture:
      return "texture";
  }
  return "";
}

TextureQF::RenderMode QfMode(PeerModeQF mode) {
  switch (mode) {
    case PeerModeQF::kWire:
      return TextureQF::kWireframe;
    case PeerModeQF::kFlat:
      return TextureQF::kPolygon;
    case PeerModeQF::kTexture:
      return TextureQF::kTexture;
  }
  return TextureQF::kPolygon;
}

// One list, as this renderer takes it (clip polygons, as the screen clip
// hands them over, linked as a frame's triangle list) and as the others do.
struct PolygonList {
  PeerModeQF mode;
  BBitmap bitmap{kFrame, B_CMAP8};
  RenderQF renderer{kFrame, "bench", &bitmap};
  TextureQF texture;
  std::vector<std::unique_ptr<TriangleQF>> triangles;
  std::vector<std::unique_ptr<Entry<TriangleQF>>> entries;
  std::vector<PeerTriangleQF> peerTriangles;
  PeerTextureQF peerTexture;
  double pixels = 0;  // this renderer writes in one pass

  PolygonList(PeerModeQF drawn, int size, int count) : mode(drawn) {
    texture.mode = QfMode(mode);
    texture.color = 42;
    texture.width = texture.height = kTexels;
    texture.AttachPixels(kTexels * kTexels);
    peerTexture.width = peerTexture.height = kTexels;
    for (int i = 0; i < kTexels * kTexels; ++i) {
      const auto index = static_cast<unsigned char>((i * 7 + i / kTexels) % 216);
      texture.pixels[i] = index;
      peerTexture.argb.push_back(0xff000000u | (index * 0x010307u & 0xffffffu));
    }
    std::mt19937 rng(static_cast<unsigned>(size * 31 + count));
    const auto draw = [&rng](int low, int high) {
      return static_cast<Coord>(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
    };
    for (int k = 0; k < count; ++k) {
      auto t = std::make_unique<TriangleQF>();
      t->AddTexture(&texture);
      PeerTriangleQF peer{};
      peer.argb = 0xff2a80c0u;
      const int x = draw(0, kWidth - 1 - size), y = draw(0, kHeight - 1 - size);
      for (int i = 0; i < 3; ++i) {
        VertexQF& v = t->clip[i];
        v.x = static_cast<Coord>(x + draw(0, size));
        v.y = static_cast<Coord>(y + draw(0, size));
        v.z = 100;
        v.tx = draw(0, kTexels - 1);
        v.ty = draw(0, kTexels - 1);
        peer.corner[i] = PeerCornerQF{static_cast<float>(v.x), static_cast<float>(v.y),
                                      static_cast<float>(v.tx), static_cast<float>(v.ty)};
      }
      t->clipCount = 3;
      auto entry = std::make_unique<Entry<TriangleQF>>(t.get());
      if (!entries.empty()) {
        entries.back()->next = entry.get();
        entry->prev = entries.back().get();
      }
      entries.push_back(std::move(entry));
      triangles.push_back(std::move(t));
      peerTriangles.push_back(peer);
    }
    renderer.triangles = entries.front().get();
    // The pixels each polygon writes, counted in its box on an erased surface.
    auto* bits = static_cast<uint8_t*>(bitmap.Bits());
    const int32_t pitch = bitmap.BytesPerRow();
    renderer.Erase();
    for (auto& t : triangles) {
      renderer.RenderTriangle(t.get());
      int left = kWidth, right = 0, top = kHeight, bottom = 0;
      for (int i = 0; i < 3; ++i) {
        left = std::min<int>(left, t->clip[i].x);
        right = std::max<int>(right, t->clip[i].x);
        top = std::min<int>(top, t->clip[i].y);
        bottom = std::max<int>(bottom, t->clip[i].y);
      }
      for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
          uint8_t& p = bits[y * pitch + x];
          if (p != SurfaceQF::kTransparent) {
            ++pixels;
            p = SurfaceQF::kTransparent;
          }
        }
      }
    }
  }
  ~PolygonList() { renderer.triangles = nullptr; }
};

struct Cell {
  PeerModeQF mode;
  int size;
  int count;
  bool operator<(const Cell& o) const {
    return std::tie(mode, size, count) < std::tie(o.mode, o.size, o.count);
  }
};

PolygonList& ListOf(const Cell& cell) {
  static std::map<Cell, std::unique_ptr<PolygonList>> lists;
  std::unique_ptr<PolygonList>& list = lists[cell];
  if (!list) list = std::make_unique<PolygonList>(cell.mode, cell.size, cell.count);
  return *list;
}

std::string CellName(const Cell& cell) {
  return std::string(ModeName(cell.mode)) + "/" + std::to_string(cell.size) + "px/" +
         std::to_string(cell.count);
}

// Pixels of a peer's 32-bit surface that are no longer the cleared black:
// a peer that drew nothing would show 0.
double Covered(const void* pixels) {
  const auto* p = static_cast<const uint32_t*>(pixels);
  double covered = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) covered += (p[i] & 0xffffffu) != 0;
  return covered;
}

void Qf(benchmark::State& state, Cell cell, int threads) {
  PolygonList& list = ListOf(cell);
  list.renderer.SetThreads(threads);
  for (auto _ : state) {
    list.renderer.DrawTriangles();
    benchmark::ClobberMemory();
  }
  list.renderer.SetThreads(1);
  state.counters["Mpx/s"] = benchmark::Counter(list.pixels * static_cast<double>(state.iterations()) / 1e6,
                                               benchmark::Counter::kIsRate);
}

#ifdef QF_HAVE_SDL_PEER
void Sdl(benchmark::State& state, Cell cell) {
  PolygonList& list = ListOf(cell);
  SdlPeerQF peer(kWidth, kHeight);
  peer.Load(list.peerTriangles, list.peerTexture);
  if (!peer.Error().empty()) {
    state.SkipWithError(peer.Error().c_str());
    return;
  }
  peer.Clear();
  for (auto _ : state) peer.Draw(cell.mode);
  state.counters["covered"] = Covered(peer.Pixels());
}
#endif

#ifdef QF_HAVE_OSMESA_PEER
OsmesaPeerQF& Gl() {
  static OsmesaPeerQF peer(kWidth, kHeight);
  return peer;
}
void Osmesa(benchmark::State& state, Cell cell) {
  PolygonList& list = ListOf(cell);
  OsmesaPeerQF& peer = Gl();
  peer.Load(list.peerTriangles, list.peerTexture);
  if (!peer.Error().empty()) {
    state.SkipWithError(peer.Error().c_str());
    return;
  }
  peer.Clear();
  for (auto _ : state) peer.Draw(cell.mode);
  state.counters["covered"] = Covered(peer.Pixels());
}
#endif

// The floors: the 8-bit surface set and copied whole.
void Memset(benchmark::State& state) {
  std::vector<uint8_t> surface(kWidth * kHeight);
  for (auto _ : state) {
    std::memset(surface.data(), static_cast<int>(state.iterations() & 0xff), surface.size());
    benchmark::ClobberMemory();
  }
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(surface.size()) * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}
void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kWidth * kHeight, 7), to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
  state.counters["Mpx/s"] =
      benchmark::Counter(static_cast<double>(to.size()) * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

// The console report, keeping each run's time for the table after it.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  // The median of repeated runs when there are repetitions, else the run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = run.run_name.function_name;
      if (!median && medians.count(name) != 0) continue;
      seconds[name] = run.GetAdjustedRealTime() / 1e6;  // the unit is the microsecond
      if (median) medians.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::set<std::string> medians;
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<Cell> cells;
  for (const PeerModeQF mode : {PeerModeQF::kWire, PeerModeQF::kFlat, PeerModeQF::kTexture}) {
    for (const int size : {10, 40, 150}) {
      for (const int count : {100, 1000, 10000}) cells.push_back(Cell{mode, size, count});
    }
  }
  benchmark::RegisterBenchmark("floor/memset", Memset)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("floor/memcpy", Memcpy)->Unit(benchmark::kMicrosecond);
  for (const Cell& cell : cells) {
    const std::string name = CellName(cell);
    benchmark::RegisterBenchmark(("qf/" + name).c_str(), Qf, cell, 1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("qf-threads/" + name).c_str(), Qf, cell, cores)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
#ifdef QF_HAVE_SDL_PEER
    benchmark::RegisterBenchmark(("sdl/" + name).c_str(), Sdl, cell)->Unit(benchmark::kMicrosecond);
#endif
#ifdef QF_HAVE_OSMESA_PEER
    benchmark::RegisterBenchmark(("gl/" + name).c_str(), Osmesa, cell)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
#endif
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& s = reporter.seconds;
  const auto time = [&s](const std::string& name) {
    const auto found = s.find(name);
    return found == s.end() ? 0.0 : found->second;
  };
  const double memsetRate = time("floor/memset") > 0 ? kWidth * kHeight / time("floor/memset") : 0;
  const double memcpyRate = time("floor/memcpy") > 0 ? kWidth * kHeight / time("floor/memcpy") : 0;
  std::string gl = "-";
#ifdef QF_HAVE_OSMESA_PEER
  gl = Gl().Name();
#endif
  const char* glThreads = std::getenv("LP_NUM_THREADS");
  std::printf(
      "\nthis renderer beside the others, same lists, same run (%d cores; OpenGL: %s, LP_NUM_THREADS=%s)\n",
      cores, gl.c_str(), glThreads != nullptr ? glThreads : "unset");
  std::printf("floors: memset %.2f Gpx/s, memcpy %.2f Gpx/s of the 8-bit surface\n", memsetRate / 1e9,
              memcpyRate / 1e9);
  std::printf("ratios are the other's time over this one's: above 1, this one is faster\n");
  std::printf("%-18s %10s %10s %8s %8s %8s %9s %9s %9s\n", "list", "qf us", "qf-N us", "sdl/qf", "gl/qf",
              "gl/qf-N", "qf Gpx/s", "/memset", "/memcpy");
  for (const Cell& cell : cells) {
    const std::string name = CellName(cell);
    const double qf = time("qf/" + name);
    if (qf <= 0) continue;
    const double qfN = time("qf-threads/" + name);
    const double sdl = time("sdl/" + name);
    const double glTime = time("gl/" + name);
    const auto ratio = [](double other, double ours) { return other > 0 && ours > 0 ? other / ours : 0.0; };
    const double rate = ListOf(cell).pixels / qf;
    std::printf("%-18s %10.1f %10.1f %8.2f %8.2f %8.2f %9.3f %9.3f %9.3f\n", name.c_str(), qf * 1e6,
                qfN * 1e6, ratio(sdl, qf), ratio(glTime, qf), ratio(glTime, qfN), rate / 1e9,
                memsetRate > 0 ? rate / memsetRate : 0.0, memcpyRate > 0 ? rate / memcpyRate : 0.0);
  }
  return 0;
}
