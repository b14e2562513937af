// SPDX-License-Identifier: MIT
// Nothing in a turn of the view allocates: restoring, rendering, compositing
// and copying to the window run with the global allocator counting.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/headless_viewer.h"
#include "support/allocation_counter.h"

namespace {

TEST(PerTurn, TurnDoesNotAllocate) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path("app/data");
  {
    HeadlessViewerQF viewer("OxbelKiosk.jpeg", "circumvent.qfa");
    ASSERT_EQ(viewer.View().Scene().Turning().size(), 1U);
    viewer.Turn();
    const long before = Allocations();
    for (int turn = 0; turn < 50; ++turn) viewer.Turn();
    EXPECT_EQ(Allocations() - before, 0);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
