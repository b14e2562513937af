// SPDX-License-Identifier: MIT
// The parts of the palette: the colour table, hashed and then dense, and
// the quick nearest-colour search held to the plain one.
#include "platform/gif/gif_palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/gif/colour_table.h"

namespace {

// Counts as a map would, across the change from hashed to dense, and visits
// every colour once.
TEST(ColourTable, CountsLikeAMapHashedAndDense) {
  for (const size_t distinct : {size_t{1000}, ColourTable::kDenseFrom + 5000}) {
    SCOPED_TRACE(distinct);
    std::mt19937 random(7);
    std::unordered_map<uint32_t, uint32_t> expected;
    ColourTable table;
    while (expected.size() < distinct) {
      const uint32_t colour = random() & 0xffffffu;
      const uint32_t times = 1 + random() % 3;
      expected[colour] += times;
      table[colour] += times;
    }
    ASSERT_EQ(table.Size(), expected.size());
    size_t visited = 0;
    table.ForEach([&](uint32_t colour, uint32_t& count) {
      ++visited;
      ASSERT_EQ(count, expected.at(colour)) << colour;
    });
    EXPECT_EQ(visited, expected.size());
    for (const auto& [colour, count] : expected) ASSERT_EQ(table.Find(colour), count);
  }
}

// Random palettes, with repeated entries for the ties, of sizes from one to
// 256, against random colours and the palettes' own.
TEST(NearestColour, AgreesWithThePlainSearch) {
  std::mt19937 random(11);
  for (const size_t size : {1, 2, 17, 255, 256}) {
    SCOPED_TRACE(size);
    std::vector<uint32_t> palette;
    for (size_t i = 0; i < size; ++i)
      palette.push_back(i % 5 == 4 ? palette[random() % i] : random() & 0xffffffu);
    const NearestColour nearest(palette);
    std::vector<uint32_t> colours(palette);
    for (int i = 0; i < 100000; ++i) colours.push_back(random() & 0xffffffu);
    for (const uint32_t colour : colours)
      ASSERT_EQ(nearest.Index(colour), NearestIndex(palette, colour)) << colour;
  }
}

}  // namespace
