// SPDX-License-Identifier: MIT
// The renderer's stage clock: called once as each stage of a frame ends, in
// the frame's order (the per-lattice stages once for each lattice), and the
// frame's bytes are the same with it as without it; and the stop check,
// asked between stages, which ends a frame where it answers true.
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

// The stop check answers true from its ask number stopAt on (counting from 1).
int asks = 0;
int stopAt = 0;
bool StopFromAsk() {
  return ++asks >= stopAt;
}

TEST(StopCheck, EndsTheFrameBetweenTheStagesWhereItAnswersTrue) {
  struct Case {
    bool plain;
    int stopAt;
    Stage lastStage;  // the stage the frame ends after
  };
  // The check is asked after each lattice's projection and after each
  // whole-scene stage but the draw (the frames here follow one made
  // unchecked); a fused frame that first lays the scene out asks once more,
  // before it transforms anything.
  {
    Turning cold;
    std::vector<Stage> seen;
    seen.reserve(64);
    cold.renderer.stageClock = &Record;
    cold.renderer.stageContext = &seen;
    cold.renderer.SetStopCheck(&StopFromAsk);
    asks = 0;
    stopAt = 1;
    cold.Turn();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), Stage::kErase);
    EXPECT_EQ(asks, 1);
  }
  const Case cases[] = {
      {false, 1, Stage::kProject},  {false, 3, Stage::kExtents}, {false, 4, Stage::kOrder},
      {false, 5, Stage::kExchange}, {true, 2, Stage::kProject},  {true, 3, Stage::kScreenClip},
      {true, 4, Stage::kExtents},   {true, 6, Stage::kExchange},
  };
  for (const Case& c : cases) {
    Turning stopped;
    stopped.renderer.plain = c.plain;
    stopped.Turn();
    std::vector<Stage> seen;
    seen.reserve(64);
    stopped.renderer.stageClock = &Record;
    stopped.renderer.stageContext = &seen;
    stopped.renderer.SetStopCheck(&StopFromAsk);
    asks = 0;
    stopAt = c.stopAt;
    stopped.Turn();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.lastStage) << "plain " << c.plain << ", stop at ask " << c.stopAt;
    EXPECT_EQ(asks, c.stopAt) << "plain " << c.plain;
  }
}

TEST(StopCheck, ThatNeverAnswersTrueLeavesEveryFrame) {
  for (const bool plain : {false, true}) {
    Turning free;
    Turning checked;
    free.renderer.plain = checked.renderer.plain = plain;
    free.Turn();
    checked.Turn();
    checked.renderer.SetStopCheck(&StopFromAsk);
    stopAt = 1 << 30;
    for (int turn = 0; turn < 3; ++turn) {
      asks = 0;
      free.Turn();
      checked.Turn();
      EXPECT_EQ(asks, plain ? 6 : 5);
      EXPECT_EQ(std::memcmp(free.bitmap.Bits(), checked.bitmap.Bits(),
                            static_cast<size_t>(free.bitmap.BitsLength())),
                0)
          << "plain " << plain << ", turn " << turn;
    }
  }
}

}  // namespace
