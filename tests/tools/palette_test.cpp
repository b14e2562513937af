// SPDX-License-Identifier: MIT
// qf palette: the listing and the swatch picture, both read back and held
// against the colour map, and the failure of a PNG that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "kit/color_map.h"
#include "platform/png/png_decoder.h"
#include "run_qf.h"

namespace {

uint32_t Pixel(const BBitmap& bitmap, int32_t x, int32_t y) {
  const auto* row =
      static_cast<const uint8_t*>(bitmap.Bits()) + static_cast<ptrdiff_t>(y) * bitmap.BytesPerRow();
  uint32_t value = 0;
  std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * 4, 4);
  return value | 0xff000000u;
}

TEST(PaletteCommand, ListsEveryIndexWithItsColor) {
  const QfRun run = RunQf("palette");
  ASSERT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  std::string line;
  int index = 0;
  for (; std::getline(lines, line); ++index) {
    if (index == 255) {
      EXPECT_EQ(line, "255 transparent");
      continue;
    }
    const uint32_t c = kSystemColorMap[static_cast<size_t>(index)];
    char want[32];
    std::snprintf(want, sizeof want, "%d #%02X%02X%02X", index, (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(index, 256);
  // The map's landmarks, written out so that the listing is checked against
  // more than the table it prints.
  EXPECT_NE(run.out.find("\n5 #0000FF\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n180 #FF0000\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n215 #FFFFFF\n216 #060606\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n254 #F8F8F8\n"), std::string::npos);
}

// Row r, column c of the grid is index 16 r + c: the top-left pixel inside
// each cell (never under its label) has the index's colour, and the
// transparent index is a checkerboard.
TEST(PaletteCommand, SwatchCellsHoldTheirColors) {
  const std::string path = "palette_test_swatch.png";
  const QfRun run = RunQf("palette --png " + path);
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  std::string error;
  const std::unique_ptr<BBitmap> swatch(DecodePng(bytes.data(), bytes.size(), 1 << 20, &error));
  ASSERT_NE(swatch, nullptr) << error;
  // 30 + 16 x 33 + 1 + 4 wide, 18 + 16 x 21 + 1 + 4 high.
  ASSERT_EQ(swatch->PixelWidth(), 563);
  ASSERT_EQ(swatch->PixelHeight(), 359);
  for (int32_t index = 0; index < 256; ++index) {
    const int32_t left = 30 + (index % 16) * 33 + 1;
    const int32_t top = 18 + (index / 16) * 21 + 1;
    if (index == 255) {
      EXPECT_EQ(Pixel(*swatch, left, top), PackRgb32(255, 255, 255));
      EXPECT_EQ(Pixel(*swatch, left + 4, top), PackRgb32(204, 204, 204));
      continue;
    }
    EXPECT_EQ(Pixel(*swatch, left, top), kSystemColorMap[static_cast<size_t>(index)]) << "index " << index;
    EXPECT_EQ(Pixel(*swatch, left - 1, top - 1), PackRgb32(128, 128, 128)) << "grid line at " << index;
  }
}

TEST(PaletteCommand, UnwritablePngExitsTwoAndNamesTheCause) {
  const QfRun run = RunQf("palette --png /nonexistent/swatch.png");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("qf palette: /nonexistent/swatch.png: cannot write the PNG: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("the folder /nonexistent does not exist"), std::string::npos) << run.err;
}

}  // namespace
