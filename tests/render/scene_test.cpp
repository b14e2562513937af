// SPDX-License-Identifier: MIT
// A small scene file through the whole pipeline, compared with an image
// built by hand: a far flat square, a near texture-mapped square over its
// corner, and a near wireframe square over its other corner.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "kit/bitmap.h"
#include "loader/scene_path.h"
#include "render/render.h"

namespace {

constexpr int kSize = 64;

using Image = std::vector<uint8_t>;

void Fill(Image& image, int row, int from, int to, uint8_t value) {
  for (int x = from; x <= to; ++x) image[row * kSize + x] = value;
}

// Writes both images as PGM files beside the test binary when they differ.
void Dump(const Image& actual, const Image& expected, const char* name) {
  for (const auto& [image, suffix] :
       {std::pair{&actual, ".actual.pgm"}, std::pair{&expected, ".expected.pgm"}}) {
    std::ofstream out(std::string(name) + suffix, std::ios::binary);
    out << "P5\n" << kSize << ' ' << kSize << "\n255\n";
    out.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
  }
}

TEST(SceneFile, OverlappingModesMatchHandBuiltImage) {
  const BRect frame(0, 0, kSize - 1, kSize - 1);  // centre (31, 31)
  BBitmap bitmap(frame, B_CMAP8);
  RenderQF renderer(frame, "scene", &bitmap);
  ASSERT_TRUE(LoadSceneFile(renderer, "data/render/overlap.qfa"));
  renderer.Render();

  Image expected(kSize * kSize, 255);
  // Far flat square at depth 400: corners (20, 20) to (40, 40); the bottom
  // row is not filled, the right column is.
  for (int y = 20; y < 40; ++y) Fill(expected, y, 20, 40, 5);
  // Near textured square at depth 200, corners (18, 18) to (22, 22), wound
  // down the left edge first: spans run leftward from column 22 with
  // du = -1024 / 5 = -204, so row 18 + j reads 8j + 4, 8j + 4, 8j + 3,
  // 8j + 2, 8j + 1 from column 22 down to 18. Drawn after the far square.
  for (int j = 0; j < 4; ++j) {
    const int row = 18 + j;
    const uint8_t base = static_cast<uint8_t>(8 * j);
    const uint8_t texels[5] = {static_cast<uint8_t>(base + 4), static_cast<uint8_t>(base + 4),
                               static_cast<uint8_t>(base + 3), static_cast<uint8_t>(base + 2),
                               static_cast<uint8_t>(base + 1)};
    for (int k = 0; k < 5; ++k) expected[row * kSize + 22 - k] = texels[k];
  }
  // Near wireframe square (35, 35) to (45, 45): its side columns of rows 35
  // to 44, over the flat square where they meet.
  for (int y = 35; y < 45; ++y) {
    expected[y * kSize + 35] = 9;
    expected[y * kSize + 45] = 9;
  }

  Image actual(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    const auto* row = static_cast<const uint8_t*>(bitmap.Bits()) + y * bitmap.BytesPerRow();
    std::copy(row, row + kSize, actual.begin() + y * kSize);
  }
  if (actual != expected) Dump(actual, expected, "overlap");
  EXPECT_EQ(actual, expected);

  // Farthest first: the flat square heads the registry's list after sorting.
  ASSERT_NE(renderer.triangles, nullptr);
  EXPECT_EQ(renderer.triangles->item->maxZ, 400);
}

}  // namespace
