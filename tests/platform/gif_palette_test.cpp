// SPDX-License-Identifier: MIT
// The parts of the palette: the colour table, hashed and then dense, and
// the quick nearest-colour search held to the plain one.
#include "platform/gif/gif_palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/gif/color_table.h"

namespace {

// Counts as a map would, across the change from hashed to dense, and visits
// every colour once.
TEST(ColorTableQF, CountsLikeAMapHashedAndDense) {
  for (const size_t distinct : {size_t{1000}, ColorTableQF::kDenseFrom + 5000}) {
    SCOPED_TRACE(distinct);
    std::mt19937 random(7);
    std::unordered_map<uint32_t, uint32_t> expected;
    ColorTableQF table;
    while (expected.size() < distinct) {
      const uint32_t color = random() & 0xffffffu;
      const uint32_t times = 1 + random() % 3;
      expected[color] += times;
      table[color] += times;
    }
    ASSERT_EQ(table.Size(), expected.size());
    size_t visited = 0;
    table.ForEach([&](uint32_t color, uint32_t& count) {
      ++visited;
      ASSERT_EQ(count, expected.at(color)) << color;
    });
    EXPECT_EQ(visited, expected.size());
    for (const auto& [color, count] : expected) ASSERT_EQ(table.Find(color), count);
  }
}

// Random palettes, with repeated entries for the ties, of sizes from one to
// 256, against random colours and the palettes' own.
TEST(NearestColorQF, AgreesWithThePlainSearch) {
  std::mt19937 random(11);
  for (const size_t size : {1, 2, 17, 255, 256}) {
    SCOPED_TRACE(size);
    std::vector<uint32_t> palette;
    for (size_t i = 0; i < size; ++i)
      palette.push_back(i % 5 == 4 ? palette[random() % i] : random() & 0xffffffu);
    const NearestColorQF nearest(palette);
    std::vector<uint32_t> colors(palette);
    for (int i = 0; i < 100000; ++i) colors.push_back(random() & 0xffffffu);
    for (const uint32_t color : colors)
      ASSERT_EQ(nearest.Index(color), NearestIndex(palette, color)) << color;
  }
}

}  // namespace
