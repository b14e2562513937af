// SPDX-License-Identifier: MIT
// The 8-bit system colour map and the B_RGB32 byte order.
#include "kit/color_map.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ColorMap, CubeGreyRampAndTransparentIndex) {
  struct Case {
    int index;
    uint8_t red, green, blue;
  };
  const Case cases[] = {
      {0, 0, 0, 0},          // cube corner
      {1, 0, 0, 51},         // blue is the fastest digit
      {6, 0, 51, 0},         // then green
      {36, 51, 0, 0},        // then red
      {51, 51, 102, 153},    // 36 + 2 * 6 + 3
      {180, 255, 0, 0},      // 5 * 36
      {215, 255, 255, 255},  // last of the cube
      {216, 6, 6, 6},        // grey ramp: (k + 1) * 255 / 40, truncated
      {217, 12, 12, 12},    {218, 19, 19, 19}, {235, 127, 127, 127}, {254, 248, 248, 248},  // last grey
      {255, 0, 0, 0},  // transparent index, black when copied
  };
  for (const Case& c : cases) {
    const uint32_t pixel = kSystemColorMap[c.index];
    EXPECT_EQ(pixel, 0xff000000u | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue) << c.index;
  }
}

TEST(ColorMap, Rgb32IsBlueGreenRedAlphaInMemory) {
  const uint32_t pixel = kSystemColorMap[51];
  uint8_t bytes[4];
  std::memcpy(bytes, &pixel, 4);
  EXPECT_EQ(bytes[0], 153);
  EXPECT_EQ(bytes[1], 102);
  EXPECT_EQ(bytes[2], 51);
  EXPECT_EQ(bytes[3], 255);
}

}  // namespace
