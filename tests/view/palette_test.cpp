// SPDX-License-Identifier: MIT
// Palettes as their files write them, and what each index shows in one.
#include "view/palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/color_map.h"

namespace {

struct Text {
  const char* name;
  std::string text;
  std::vector<uint32_t> colors;  // empty: refused
  const char* why;
};

TEST(Palette, FilesAreReadAsTheyAreWritten) {
  std::string tooMany;
  for (int i = 0; i <= 256; ++i) tooMany += "#000000\n";
  const Text texts[] = {
      {"GimpPalette",
       "GIMP Palette\r\nName: Two\r\nColumns: 2\r\n# a comment\r\n255   0   0\tRed\r\n  0   0 255 Blue\r\n",
       {0xff0000, 0x0000ff},
       ""},
      {"HexList", "#102030, 405060\n\n  #AaBbCc;#000000", {0x102030, 0x405060, 0xaabbcc, 0x000000}, ""},
      {"GimpBadChannel",
       "GIMP Palette\n255 0\n",
       {},
       "line 2: not three numbers 0 to 255, red, green and blue"},
      {"GimpPast255",
       "GIMP Palette\n256 0 0\n",
       {},
       "line 2: not three numbers 0 to 255, red, green and blue"},
      {"HexBadWord", "#102030\n#1020\n", {}, "line 2: \"#1020\" is not a colour #rrggbb"},
      {"Empty", "", {}, "holds no colour: neither a GIMP palette nor a list of #rrggbb colours"},
      {"GimpEmpty",
       "GIMP Palette\nName: none\n",
       {},
       "holds no colour: neither a GIMP palette nor a list of #rrggbb colours"},
      {"TooMany", tooMany, {}, "line 257: more than 256 colours"},
  };
  for (const Text& t : texts) {
    PaletteQF palette;
    std::string why;
    const bool read = ReadPaletteText(t.text, &palette, &why);
    EXPECT_EQ(read, !t.colors.empty()) << t.name;
    if (read) {
      EXPECT_EQ(palette.colors, t.colors) << t.name;
    }
    // A file that is read expects an empty text here, so this also checks that success reports no
    // reason.
    EXPECT_EQ(why, t.why) << t.name;
  }
}

TEST(Palette, AnIndexShowsItsNearestColorOrItsOwnInAPaletteOf256) {
  PaletteQF all;
  // Descending, so that an index and its entry differ. By nearest colour white, index 215, would
  // show the brightest blue, 0x0000ff; by its own entry it shows 255 - 215 = 40, which is
  // 0x000028.
  for (uint32_t i = 0; i < 256; ++i) all.colors.push_back(255 - i);
  const std::array<uint32_t, 256> inOrder = DisplayMap(all);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(inOrder[i], 0xff000000u | (255 - i));

  PaletteQF mono;
  ASSERT_TRUE(BuiltInPalette("mono", &mono));
  // This palette is short of 256 colours, so each index goes to the nearer of black and white and
  // not to an entry of its own.
  const std::array<uint32_t, 256> two = DisplayMap(mono);
  // Index: black, a dark blue, the darkest grey; white, a pale yellow, the
  // lightest grey.
  for (const int dark : {0, 1, 216}) EXPECT_EQ(two[dark], 0xff000000u) << dark;
  for (const int light : {215, 214, 254}) EXPECT_EQ(two[light], 0xffffffffu) << light;
  // Covers the indices not named above: none may show a blend or a third colour.
  for (const uint32_t c : two) EXPECT_TRUE(c == 0xff000000u || c == 0xffffffffu);
  EXPECT_FALSE(BuiltInPalette("no such", &mono));
}

}  // namespace
