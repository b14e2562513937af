// SPDX-License-Identifier: MIT
// The renderer's stage clock: called once as each stage of a frame ends, in
// the frame's order (the per-lattice stages once for each lattice), and the
// frame's bytes are the same with it as without it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/bitmap.h"
#include "synthetic_scene.h"

namespace {

using Stage = RenderQF::Stage;

struct Turning {
  BBitmap bitmap{BRect(0, 0, 479, 359), B_CMAP8};
  RenderQF renderer{BRect(0, 0, 479, 359), "clock", &bitmap};
  LatticeQF* near;
  Turning() {
    near = BuildGlobe(renderer, "near", 8, 16, 150, 160);
    BuildGlobe(renderer, "far", 6, 12, 60, 500);
    renderer.DataQF::Rotate(20, 0, 0);
  }
  void Turn() {
    near->Rotate(1, 2, 1);
    for (auto* node = renderer.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
    renderer.Render();
  }
};

void Record(void* context, Stage stage) {
  static_cast<std::vector<Stage>*>(context)->push_back(stage);
}

TEST(StageClock, EndsEveryStageInOrderAndLeavesTheFrameAsItIs) {
  Turning plain;
  Turning timed;
  std::vector<Stage> seen;
  seen.reserve(64);
  timed.renderer.stageClock = &Record;
  timed.renderer.stageContext = &seen;
  const std::vector<Stage> frame = {Stage::kErase,   Stage::kTransform,  Stage::kNearClip,
                                    Stage::kProject, Stage::kTransform,  Stage::kNearClip,
                                    Stage::kProject, Stage::kScreenClip, Stage::kExtents,
                                    Stage::kOrder,   Stage::kExchange,   Stage::kDraw};
  for (int turn = 0; turn < 5; ++turn) {
    seen.clear();
    plain.Turn();
    timed.Turn();
    EXPECT_EQ(seen, frame) << "turn " << turn;
    EXPECT_EQ(
        std::memcmp(plain.bitmap.Bits(), timed.bitmap.Bits(), static_cast<size_t>(plain.bitmap.BitsLength())),
        0)
        << "turn " << turn;
  }
}

}  // namespace
