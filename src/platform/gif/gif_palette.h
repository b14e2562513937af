// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gif/color_table.h"

// The one colour table of an animation.
struct GifPaletteQF {
  std::vector<uint32_t> colors;  // 0xRRGGBB, at most 256
  int transparent = -1;          // an index that no colour maps to, or -1 when all 256 are used
  bool exact = false;            // every colour counted is in the palette
};

// What a palette must be besides a home for the colours counted.
struct GifPaletteNeedsQF {
  // The caller's colours, 1 to 256, kept in their order; null when the
  // palette is chosen from the colours counted.
  const std::vector<uint32_t>* fixed = nullptr;
  // Some pixels show nothing: an index must be left for them.
  bool transparent = false;
};

// Builds the palette for the colours counted in table (each colour's value
// its number of pixels). When they are 256 or fewer the palette is exactly
// them, in ascending order; otherwise it is libimagequant's choice of 255
// over the counts, leaving one index free for transparency. Then each
// colour's value in table becomes its palette index: its own, or the
// nearest by squared RGB distance (the lower index on a tie). False with
// the reason in *error when the quantiser fails.
bool BuildGifPalette(ColorTableQF& table, GifPaletteQF* palette, std::string* error);

// The same with needs: when pixels are transparent, the colours are taken
// exactly only up to 255 (one index is theirs), and the palette has at
// least one colour even when no pixel shows one. A fixed palette is taken
// as it is, each colour counted mapped to its nearest entry; its free
// index is the one past its colours, or, with all 256 given, the first
// that no colour maps to. False with the reason in *error when pixels are
// transparent and a fixed palette of 256 leaves no index for them.
bool BuildGifPalette(ColorTableQF& table, const GifPaletteNeedsQF& needs, GifPaletteQF* palette,
                     std::string* error);

// The index of the palette colour nearest to colour by squared RGB
// distance, the lower index on a tie: the plain search over every entry.
uint8_t NearestIndex(const std::vector<uint32_t>& colors, uint32_t color);

// The same answer as NearestIndex, found quicker for the millions of
// colours a long animation can hold: the entries sorted by green, searched
// outward from the colour's green until the green difference alone is
// farther than the best found.
class NearestColorQF {
 public:
  explicit NearestColorQF(const std::vector<uint32_t>& colors);
  uint8_t Index(uint32_t color) const;

 private:
  struct Entry {
    int r, g, b;
    int index;
  };
  std::vector<Entry> entries_;  // by green, then by index
};
