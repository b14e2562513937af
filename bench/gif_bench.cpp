// SPDX-License-Identifier: MIT
// The demo as an animated GIF: 360 turns of the viewer's window (481 x 361,
// the photo behind the turning scene) held and written with one palette.
// Read the figures as ratios within one run: the whole GIF against the
// turns alone, which any output of the demo costs.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_viewer.h"
#include "platform/gif/gif_animation.h"

namespace {

constexpr int kFrames = 360;
constexpr int kDelayCentiseconds = 3;

// The viewer runs in the folder of its scene and background.
void EnterAssets() {
  static const bool entered = [] {
    std::filesystem::current_path(QF_ASSETS);
    return true;
  }();
  (void)entered;
}

std::string OutputPath() {
  return (std::filesystem::temp_directory_path() / "qf_gif_bench.gif").string();
}

// 360 turns alone.
void BM_DemoTurns(benchmark::State& state) {
  EnterAssets();
  for (auto _ : state) {
    HeadlessViewerQF viewer("OxbelKiosk.jpeg", "circumvent.qfa");
    for (int turn = 0; turn < kFrames; ++turn) viewer.Turn();
    benchmark::DoNotOptimize(viewer.Screen().Bits());
  }
}
BENCHMARK(BM_DemoTurns)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// 360 turns, each window added as a frame, then the file written.
void BM_DemoGif(benchmark::State& state) {
  EnterAssets();
  const std::string path = OutputPath();
  size_t held = 0;
  for (auto _ : state) {
    HeadlessViewerQF viewer("OxbelKiosk.jpeg", "circumvent.qfa");
    const BBitmap& screen = viewer.Screen();
    GifAnimationQF gif(screen.PixelWidth(), screen.PixelHeight(), kDelayCentiseconds);
    std::string error;
    for (int turn = 0; turn < kFrames; ++turn) {
      viewer.Turn();
      if (!gif.AddFrame(screen, &error)) state.SkipWithError(error.c_str());
    }
    if (!gif.Write(path, &error)) state.SkipWithError(error.c_str());
    held = gif.HeldBytes();
  }
  struct stat info {};
  stat(path.c_str(), &info);
  state.counters["file_KiB"] = static_cast<double>(info.st_size) / 1024.0;
  state.counters["held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
  std::filesystem::remove(path);
}
BENCHMARK(BM_DemoGif)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The writing alone: the palette, the remapping and the encoding of frames
// already held.
void BM_DemoGifWrite(benchmark::State& state) {
  EnterAssets();
  HeadlessViewerQF viewer("OxbelKiosk.jpeg", "circumvent.qfa");
  const BBitmap& screen = viewer.Screen();
  auto gif = std::make_unique<GifAnimationQF>(screen.PixelWidth(), screen.PixelHeight(), kDelayCentiseconds);
  std::string error;
  for (int turn = 0; turn < kFrames; ++turn) {
    viewer.Turn();
    gif->AddFrame(screen, &error);
  }
  const std::string path = OutputPath();
  for (auto _ : state) {
    if (!gif->Write(path, &error)) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_DemoGifWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The heaviest cases for what is held and remapped: every pixel changes in
// every frame, 360 frames of the window's size. Arg 0: the view pans over a
// photo-like picture (smooth colour with fine grain), so the colours stay
// the picture's. Arg 1: the colours themselves drift, so the frames hold
// millions of distinct colours, near every one of the 16 million.
void BM_WholeFrameChanges(benchmark::State& state) {
  constexpr int kWidth = 481;
  constexpr int kHeight = 361;
  const bool drift = state.range(0) != 0;
  const auto picture = [](int x, int y, int f) {
    const uint32_t grain = static_cast<uint32_t>((x * 7 + y * 13) % 8);
    return static_cast<uint32_t>((x + f) % 256) << 16 | static_cast<uint32_t>((y + 2 * f) % 256) << 8 |
           (static_cast<uint32_t>((x + y) / 4 % 200) + grain);
  };
  std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
  const std::string path = OutputPath();
  size_t held = 0;
  for (auto _ : state) {
    GifAnimationQF gif(kWidth, kHeight, kDelayCentiseconds);
    std::string error;
    for (int f = 0; f < kFrames; ++f) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
          frame[static_cast<size_t>(y) * kWidth + x] =
              drift ? picture(x, y, f) : picture(x + f, y + f / 2, 0);
      }
      if (!gif.AddFrame(frame.data(), kWidth, &error)) state.SkipWithError(error.c_str());
    }
    if (!gif.Write(path, &error)) state.SkipWithError(error.c_str());
    held = gif.HeldBytes();
  }
  struct stat info {};
  stat(path.c_str(), &info);
  state.counters["file_KiB"] = static_cast<double>(info.st_size) / 1024.0;
  state.counters["held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WholeFrameChanges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
