// SPDX-License-Identifier: MIT
// The encoders of qf render's animations on a turntable of 360 frames of
// the viewer's window (481 x 361): the demo over its photo, and the same
// scene fitted and turned about the vertical only over the plain colour,
// as a turntable is made. The frames are rendered once; each benchmark is
// one encoder over all of them, file written. Read the figures against
// each other within one run: the GIF is the writer the others stand beside.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_viewer.h"
#include "kit/bitmap.h"
#include "platform/gif/gif_animation.h"
#include "platform/png/sprite_sheet.h"
#include "platform/video/video_writer.h"
#include "platform/webp/webp_animation.h"

namespace {

constexpr int kFrames = 360;
constexpr FrameRateQF kRate{30, 1};

struct Turntable {
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint32_t>> frames;
};

// Arg 0: the demo over its photo; arg 1: a turntable over the plain colour.
const Turntable& Frames(bool plain) {
  static Turntable turntables[2];
  Turntable& out = turntables[plain ? 1 : 0];
  if (!out.frames.empty()) return out;
  std::filesystem::current_path(QF_ASSETS);
  ViewQF::Settings settings;
  settings.animate = false;
  if (plain) {
    settings.background.clear();
    settings.view.fit = true;
    settings.view.spin[0] = 0;
    settings.view.spin[1] = 1;
    settings.view.spin[2] = 0;
  }
  HeadlessViewerQF viewer(settings);
  const BBitmap& screen = viewer.Screen();
  out.width = screen.PixelWidth();
  out.height = screen.PixelHeight();
  for (int turn = 0; turn < kFrames; ++turn) {
    viewer.Turn();
    const auto* bits = static_cast<const uint32_t*>(screen.Bits());
    out.frames.emplace_back(bits, bits + static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  }
  return out;
}

std::string OutputPath(const char* extension) {
  return (std::filesystem::temp_directory_path() / (std::string("qf_encoder_bench") + extension)).string();
}

void CountFile(benchmark::State& state, const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  state.counters["file_KiB"] = static_cast<double>(info.st_size) / 1024.0;
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(path);
}

void BM_Gif(benchmark::State& state) {
  const Turntable& t = Frames(state.range(0) != 0);
  const std::string path = OutputPath(".gif");
  for (auto _ : state) {
    GifOptionsQF options;
    options.rate = kRate;
    GifAnimationQF gif(t.width, t.height, options);
    std::string error;
    for (const auto& frame : t.frames)
      if (!gif.AddFrame(frame.data(), static_cast<size_t>(t.width), &error))
        state.SkipWithError(error.c_str());
    if (!gif.Write(path, &error)) state.SkipWithError(error.c_str());
  }
  CountFile(state, path);
}
BENCHMARK(BM_Gif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Webp(benchmark::State& state) {
  const Turntable& t = Frames(state.range(0) != 0);
  const std::string path = OutputPath(".webp");
  for (auto _ : state) {
    WebpAnimationQF webp(t.width, t.height, kRate);
    std::string error;
    for (const auto& frame : t.frames)
      if (!webp.AddFrame(frame.data(), static_cast<size_t>(t.width), nullptr, &error))
        state.SkipWithError(error.c_str());
    if (!webp.Write(path, &error)) state.SkipWithError(error.c_str());
  }
  CountFile(state, path);
}
BENCHMARK(BM_Webp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Arg 0 and 1 as above; the second arg the kind: 0 MP4, 1 WebM.
void BM_Video(benchmark::State& state) {
  const Turntable& t = Frames(state.range(0) != 0);
  const VideoKindQF kind = state.range(1) == 0 ? VideoKindQF::kMp4 : VideoKindQF::kWebm;
  const std::string path = OutputPath(kind == VideoKindQF::kMp4 ? ".mp4" : ".webm");
  for (auto _ : state) {
    VideoOptionsQF options;
    options.rate = kRate;
    VideoWriterQF video(kind, t.width, t.height, options);
    std::string error;
    for (const auto& frame : t.frames)
      if (!video.AddFrame(frame.data(), static_cast<size_t>(t.width), &error))
        state.SkipWithError(error.c_str());
    if (!video.Write(path, &error)) state.SkipWithError(error.c_str());
  }
  CountFile(state, path);
}
BENCHMARK(BM_Video)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

// The 360 frames as a sheet of 20 x 18 cells (9620 x 6498 pixels) and its
// JSON.
void BM_Sheet(benchmark::State& state) {
  const Turntable& t = Frames(state.range(0) != 0);
  const std::string path = OutputPath(".png");
  const std::string json = SpriteSheetQF::JsonPathFor(path);
  for (auto _ : state) {
    SpriteSheetQF sheet(t.width, t.height, 20, 18, kRate);
    std::string error;
    for (const auto& frame : t.frames)
      if (!sheet.AddFrame(frame.data(), static_cast<size_t>(t.width), nullptr, &error))
        state.SkipWithError(error.c_str());
    if (!sheet.Write(path, json, &error)) state.SkipWithError(error.c_str());
  }
  CountFile(state, path);
  std::filesystem::remove(json);
}
BENCHMARK(BM_Sheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
