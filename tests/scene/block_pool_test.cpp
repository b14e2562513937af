// SPDX-License-Identifier: MIT
// The pools the scene's records come from: blocks of the kind's size and
// alignment, never two alive at once in the same place, back to back as
// they are made, a given-back block handed out again first.
#include "scene/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "scene/entry.h"
#include "scene/triangle.h"

namespace {

TEST(BlockPool, HandsOutDistinctAlignedBlocksBackToBack) {
  struct Case {
    size_t size, alignment;
  };
  for (const Case c : {Case{28, 2}, Case{24, 8}, Case{448, 64}, Case{3, 1}}) {
    BlockPoolQF pool(c.size, c.alignment);
    std::vector<char*> blocks;
    for (int i = 0; i < 3000; ++i) blocks.push_back(static_cast<char*>(pool.Take()));
    const std::set<char*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size()) << c.size;
    size_t adjacent = 0;
    const size_t stride = c.size < sizeof(void*) ? sizeof(void*) : c.size;
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % c.alignment, 0u) << c.size;
      if (i > 0 && blocks[i] == blocks[i - 1] + stride) ++adjacent;
    }
    // Only a new chunk breaks the run.
    if (BlockPoolQF::Pooled()) {
      EXPECT_GT(adjacent, blocks.size() * 9 / 10) << c.size;
    }
    pool.Give(blocks[10]);
    pool.Give(blocks[20]);
    void* again[2] = {pool.Take(), pool.Take()};
    if (BlockPoolQF::Pooled()) {
      EXPECT_EQ(again[0], blocks[20]);
      EXPECT_EQ(again[1], blocks[10]);
    }
    blocks[10] = static_cast<char*>(again[1]);
    blocks[20] = static_cast<char*>(again[0]);
    for (char* block : blocks) pool.Give(block);
  }
}

// Triangles start on a cache line; nodes of each kind of list come from
// their own pool and are given back to it whatever kind they are.
TEST(BlockPool, RecordsAndNodesComeFromTheirPools) {
  std::vector<TriangleQF*> triangles;
  for (int i = 0; i < 100; ++i) triangles.push_back(new TriangleQF());
  for (TriangleQF* t : triangles) EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 64, 0u);
  auto* entry = new Entry<TriangleQF>(triangles[0]);
  auto* applicant = new Applicant<TriangleQF>(triangles[1], 7);
  auto* frame = new Frame<TriangleQF>(triangles[2], "named");
  EXPECT_EQ(applicant->index, 7);
  EXPECT_STREQ(frame->name, "named");
  delete entry;
  delete applicant;
  delete frame;
  for (TriangleQF* t : triangles) delete t;
}

}  // namespace
