// SPDX-License-Identifier: MIT
// Nothing in the per-frame path allocates after the first frame: every frame
// of a scene with all three render modes, near-plane and screen-edge
// crossings runs with the global allocator counting, on one thread and in
// bands on several. The first frame may size the renderer's buffers to the
// scene; later frames of the same scene reuse them.
#include <gtest/gtest.h>

#include "kit/bitmap.h"
#include "support/allocation_counter.h"
#include "synthetic_scene.h"
#include "wall_scene.h"

namespace {

// Many small polygons (drawn on one thread whatever the count) and layers
// of polygons filling the surface (drawn in bands when there are threads).
TEST(PerFrame, RenderDoesNotAllocateAfterTheFirstFrame) {
  for (const bool many : {true, false}) {
    for (const int threads : {1, 4}) {
      const BRect frame(0, 0, 479, 359);
      BBitmap bitmap(frame, B_CMAP8);
      RenderQF renderer(frame, "no-alloc", &bitmap);
      renderer.SetThreads(threads);
      LatticeQF* near = BuildGlobe(renderer, "near", 8, 16, 150, 160);  // crosses z = 80 and the edges
      BuildGlobe(renderer, "far", 6, 12, 60, 500);  // with it, enough for the counting sort
      if (many) {
        BuildGlobe(renderer, "many", 24, 48, 100, 300);
      } else {
        BuildWall(renderer, "large", 8);
      }
      renderer.DataQF::Rotate(20, 0, 0);
      renderer.Render();
      const long before = Allocations();
      int banded = 0;
      for (int turn = 0; turn < 50; ++turn) {
        near->Rotate(1, 2, 1);
        for (auto* node = renderer.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
        renderer.Render();
        if (renderer.BandsDrawn() > 1) ++banded;
      }
      EXPECT_EQ(Allocations() - before, 0) << threads << " threads, many " << many;
      // The wall's fill pays for bands; many small polygons' does not.
      EXPECT_EQ(banded > 0, threads > 1 && !many) << threads << " threads, many " << many;
    }
  }
}

}  // namespace
