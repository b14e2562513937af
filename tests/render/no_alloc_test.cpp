// Nothing in the per-frame path allocates: every frame of a scene with all
// three render modes, near-plane and screen-edge crossings runs with the
// global allocator counting.
#include <gtest/gtest.h>

#include "kit/bitmap.h"
#include "support/allocation_counter.h"
#include "synthetic_scene.h"

namespace {

TEST(PerFrame, RenderDoesNotAllocate) {
  const BRect frame(0, 0, 479, 359);
  BBitmap bitmap(frame, B_CMAP8);
  RenderQF renderer(frame, "no-alloc", &bitmap);
  LatticeQF* near = BuildGlobe(renderer, "near", 8, 16, 150, 160);  // crosses z = 80 and the edges
  BuildGlobe(renderer, "far", 6, 12, 60, 500);
  renderer.DataQF::Rotate(20, 0, 0);
  const long before = Allocations();
  for (int turn = 0; turn < 50; ++turn) {
    near->Rotate(1, 2, 1);
    for (auto* node = renderer.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
    renderer.Render();
  }
  EXPECT_EQ(Allocations() - before, 0);
}

}  // namespace
