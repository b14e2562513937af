// SPDX-License-Identifier: MIT
// libFuzzer target for the whole frame: every input is a scene file, loaded
// by the renderer, placed as the viewer places it and turned three times.
// The surface lies inside a larger bitmap; a write outside the surface's
// rows and columns changes a guard byte and stops the run.
//
//   build/fuzz/fuzz/render_fuzz -rss_limit_mb=4096 fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/render.h"
#include "scene_input.h"
#include "view/startup.h"

namespace {

std::string scenePath;

constexpr int kGuardColumns = 16;
constexpr int kGuardRows = 8;
constexpr uint8_t kGuard = 0x5A;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return fuzz::EnterScratchFolder("qf_render_fuzz", scenePath) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteScene(scenePath, data, size)) return 0;

  BBitmap bitmap(BRect(0, 0, 479 + kGuardColumns, 359 + kGuardRows), B_CMAP8);
  auto* bits = static_cast<uint8_t*>(bitmap.Bits());
  const int pitch = bitmap.BytesPerRow();
  RenderQF renderer(BRect(0, 0, 479, 359), "fuzz", &bitmap);
  if (!renderer.Load(scenePath.c_str())) return 0;
  LatticeQF* lattice = startup::PlaceScene(renderer);
  for (int turn = 0; turn < 3; ++turn) {
    for (int i = 0; i < pitch * (360 + kGuardRows); ++i) bits[i] = kGuard;
    startup::TurnLattice(lattice);
    startup::BoundLattices(renderer);
    renderer.Render();
    // The erase covers whole rows of the pitch; the rows below it are guards.
    for (int y = 0; y < 360 + kGuardRows; ++y) {
      for (int x = 0; x < pitch; ++x) {
        if (x < 480 && y < 360) continue;
        if (bits[y * pitch + x] != (y < 360 ? 255 : kGuard)) std::abort();
      }
    }
  }
  return 0;
}
