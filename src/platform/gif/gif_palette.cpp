// SPDX-License-Identifier: MIT
#include "platform/gif/gif_palette.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

namespace {

// Turns a table of counted colours into a palette of at most 256 entries and rewrites each value
// in the table from a pixel count to a palette index. Without a fixed palette, up to 256 colours
// (255 when pixels are transparent) are taken exactly; beyond that the counts go through a
// histogram into libimagequant, and every counted colour is mapped to its nearest chosen one. A
// fixed palette skips the quantiser and needs only the mapping. Counts and indices share one slot
// in the table, so the counts must be read before the first index is written.
constexpr int kQuantisedColors = 255;  // one index stays free for transparency
// The most colours handed to the quantiser, whose time grows with them:
// beyond it, colours that share their high bits are merged into their
// weighted mean (a photo has some tens of thousands; every 24-bit colour
// would be 16 million).
constexpr size_t kHistogramColors = size_t{1} << 17;

// The casts keep only the low byte of each shift: 0x123456 gives 0x12, 0x34 and 0x56. Alpha is
// fixed at 255, fully opaque.
liq_histogram_entry Entry(uint32_t color, uint32_t count) {
  liq_histogram_entry entry{};
  entry.color = {static_cast<unsigned char>(color >> 16), static_cast<unsigned char>(color >> 8),
                 static_cast<unsigned char>(color), 255};
  entry.count = count;
  return entry;
}

// The histogram for the quantiser: the colours as counted, or, when they
// are too many, merged by dropping the fewest low bits of each channel
// that bring them within kHistogramColors.
std::vector<liq_histogram_entry> Histogram(ColorTableQF& table) {
  std::vector<liq_histogram_entry> entries;
  if (table.Size() <= kHistogramColors) {
    entries.reserve(table.Size());
    table.ForEach([&](uint32_t color, uint32_t& count) { entries.push_back(Entry(color, count)); });
    return entries;
  }
  struct Sum {
    uint64_t r = 0, g = 0, b = 0, count = 0;
  };
  std::vector<Sum> sums;
  // Each pass starts again from the full table, not from the last pass's buckets. Dropping 3 bits
  // leaves 5 per channel, at most 32768 buckets, so the loop breaks there at the latest.
  for (int drop = 1; drop < 8; ++drop) {
    const uint32_t low = (1u << drop) - 1;
    // For drop 2, low is 3 and mask is 0xfcfcfc, so 0x123456 falls into bucket 0x103454.
    const uint32_t mask = ~(low << 16 | low << 8 | low) & 0xffffffu;
    ColorTableQF buckets;  // merged colour -> its place in sums, plus 1
    sums.clear();
    table.ForEach([&](uint32_t color, uint32_t& count) {
      // Zero means a bucket not met before in this pass, which is why places are stored from 1.
      uint32_t& place = buckets[color & mask];
      if (place == 0) {
        sums.emplace_back();
        place = static_cast<uint32_t>(sums.size());
      }
      // Weighted by pixel count, so a common colour pulls the bucket's mean towards itself. The
      // sums are 64-bit because 255 times a 32-bit count already overflows 32 bits.
      Sum& sum = sums[place - 1];
      sum.r += uint64_t{color >> 16 & 0xff} * count;
      sum.g += uint64_t{color >> 8 & 0xff} * count;
      sum.b += uint64_t{color & 0xff} * count;
      sum.count += count;
    });
    if (sums.size() <= kHistogramColors) break;
  }
  entries.reserve(sums.size());
  for (const Sum& sum : sums) {
    // Adding half the count rounds to nearest: a total of 7 over 2 pixels gives 4. A mean of
    // values up to 255 stays within 255, so the packed channels cannot run into each other.
    const auto mean = [&](uint64_t total) {
      return static_cast<uint32_t>((total + sum.count / 2) / sum.count);
    };
    // Merged counts may pass 32 bits; they are capped, since wrapping would make a very common
    // colour look rare.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(sum.count, 0xffffffffu));
    entries.push_back(Entry(mean(sum.r) << 16 | mean(sum.g) << 8 | mean(sum.b), count));
  }
  return entries;
}

struct AttrDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct HistogramDeleter {
  void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
struct ResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// Only reads the table, so the counts are still there when the caller goes on to replace them with
// indices. The library's objects are held by owners that free them on every return, the result
// first and the attributes last.
bool Quantise(ColorTableQF& table, std::vector<uint32_t>* colors, std::string* error) {
  const std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (attr == nullptr || liq_set_max_colors(attr.get(), kQuantisedColors) != LIQ_OK) {
    *error = "cannot set up the colour quantiser";
    return false;
  }
  const std::unique_ptr<liq_histogram, HistogramDeleter> histogram(liq_histogram_create(attr.get()));
  if (histogram == nullptr) {
    *error = "cannot set up the colour quantiser";
    return false;
  }
  const std::vector<liq_histogram_entry> entries = Histogram(table);
  liq_result* raw = nullptr;
  liq_error status = liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                                              static_cast<int>(entries.size()), 0);
  if (status == LIQ_OK) status = liq_histogram_quantize(histogram.get(), attr.get(), &raw);
  // Takes ownership before the status is looked at, so a result is freed on the failure path too;
  // raw is still null if adding the colours failed.
  const std::unique_ptr<liq_result, ResultDeleter> result(raw);
  if (status != LIQ_OK || result == nullptr) {
    *error = status == LIQ_OUT_OF_MEMORY ? "out of memory while choosing the palette"
                                         : "the colour quantiser failed";
    return false;
  }
  // The palette belongs to the result, so its colours are copied out before the result is
  // destroyed.
  const liq_palette* chosen = liq_get_palette(result.get());
  colors->clear();
  for (unsigned i = 0; i < chosen->count && i < kQuantisedColors; ++i) {
    const liq_color& c = chosen->entries[i];
    colors->push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
  }
  return !colors->empty();
}

}  // namespace

uint8_t NearestIndex(const std::vector<uint32_t>& colors, uint32_t color) {
  const int r = static_cast<int>(color >> 16 & 0xff);
  const int g = static_cast<int>(color >> 8 & 0xff);
  const int b = static_cast<int>(color & 0xff);
  int best = 0;
  // One more than the greatest possible distance, 195075 between black and white, so the first
  // entry is always accepted. An empty list leaves best at 0.
  int bestDistance = 3 * 255 * 255 + 1;
  for (size_t i = 0; i < colors.size(); ++i) {
    const int dr = static_cast<int>(colors[i] >> 16 & 0xff) - r;
    const int dg = static_cast<int>(colors[i] >> 8 & 0xff) - g;
    const int db = static_cast<int>(colors[i] & 0xff) - b;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so an equal distance later in the list does not displace the lower index.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
      if (distance == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

// Sorting moves the entries, so each carries its original position, which is what Index must
// return.
NearestColorQF::NearestColorQF(const std::vector<uint32_t>& colors) {
  for (size_t i = 0; i < colors.size(); ++i) {
    entries_.push_back({static_cast<int>(colors[i] >> 16 & 0xff), static_cast<int>(colors[i] >> 8 & 0xff),
                        static_cast<int>(colors[i] & 0xff), static_cast<int>(i)});
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.g != b.g ? a.g < b.g : a.index < b.index; });
}

uint8_t NearestColorQF::Index(uint32_t color) const {
  const int r = static_cast<int>(color >> 16 & 0xff);
  const int g = static_cast<int>(color >> 8 & 0xff);
  const int b = static_cast<int>(color & 0xff);
  // The first entry whose green is not below the colour's. With greens 10, 50 and 90 and a colour
  // of green 60, the upward scan begins at 90 and the downward one at 50.
  const auto start = std::lower_bound(entries_.begin(), entries_.end(), g,
                                      [](const Entry& e, int green) { return e.g < green; });
  // Above every real index, so it doubles as the mark for nothing found.
  int best = 256;
  int bestDistance = 3 * 255 * 255 + 1;
  const auto consider = [&](const Entry& e) {
    const int distance = (e.r - r) * (e.r - r) + (e.g - g) * (e.g - g) + (e.b - b) * (e.b - b);
    // Entries arrive in order of green, not of index, so a tie must compare indices to give the
    // same answer as NearestIndex. With a best distance of 400, a green difference of 20 is still
    // examined for such a tie, while 21 (441) ends the scan.
    if (distance < bestDistance || (distance == bestDistance && e.index < best)) {
      bestDistance = distance;
      best = e.index;
    }
  };
  // Upward and downward from the colour's green; an entry whose green
  // alone is farther than the best cannot be nearer, and neither can any
  // beyond it. Equal distance still counts, for the lower index.
  for (auto e = start; e != entries_.end() && (e->g - g) * (e->g - g) <= bestDistance; ++e) consider(*e);
  // Steps back before reading, because start was left to the upward scan and may be the end.
  for (auto e = start; e != entries_.begin();) {
    --e;
    if ((g - e->g) * (g - e->g) > bestDistance) break;
    consider(*e);
  }
  return static_cast<uint8_t>(best == 256 ? 0 : best);
}

bool BuildGifPalette(ColorTableQF& table, GifPaletteQF* palette, std::string* error) {
  return BuildGifPalette(table, GifPaletteNeedsQF{}, palette, error);
}

namespace {

constexpr size_t kMaxColors = 256;

// Replaces the counts with indices as it goes, so on failure the table already holds indices and
// the counts are gone.
bool TakeFixedPalette(ColorTableQF& table, const std::vector<uint32_t>& fixed, bool transparent,
                      GifPaletteQF* palette, std::string* error) {
  palette->colors = fixed;
  const NearestColorQF nearest(fixed);
  std::vector<bool> used(kMaxColors, false);
  bool exact = true;
  table.ForEach([&](uint32_t color, uint32_t& index) {
    index = nearest.Index(color);
    used[index] = true;
    // Turns false at the first counted colour that is not itself in the palette, and stays so.
    exact = exact && fixed[index] == color;
  });
  palette->exact = exact;
  palette->transparent = -1;
  // With 10 fixed colours the transparent index is 10; only a full palette needs the search for an
  // entry no colour uses.
  if (fixed.size() < kMaxColors) {
    palette->transparent = static_cast<int>(fixed.size());
  } else {
    const auto unused = std::find(used.begin(), used.end(), false);
    if (unused != used.end()) palette->transparent = static_cast<int>(unused - used.begin());
  }
  // A missing free index is an error only when some pixels need it; otherwise -1 is a valid
  // answer.
  if (transparent && palette->transparent < 0) {
    *error =
        "the frames show all 256 colours of the palette, which leaves no index for the transparent pixels";
    return false;
  }
  return true;
}

}  // namespace

bool BuildGifPalette(ColorTableQF& table, const GifPaletteNeedsQF& needs, GifPaletteQF* palette,
                     std::string* error) {
  palette->colors.clear();
  if (needs.fixed != nullptr) return TakeFixedPalette(table, *needs.fixed, needs.transparent, palette, error);
  // Transparent pixels lower the limit to 255, so exactly 256 colours then go to the quantiser.
  palette->exact = table.Size() <= (needs.transparent ? kMaxColors - 1 : kMaxColors);
  if (palette->exact) {
    table.ForEach([&](uint32_t color, uint32_t&) { palette->colors.push_back(color); });
    // Sorting makes the palette independent of the order in which the table yields its colours.
    std::sort(palette->colors.begin(), palette->colors.end());
    // Every key here came from the table, so this overwrites counts and adds no entries.
    for (size_t i = 0; i < palette->colors.size(); ++i) table[palette->colors[i]] = static_cast<uint32_t>(i);
  } else {
    // Must come before the mapping below, which overwrites the counts the quantiser weighs.
    if (!Quantise(table, &palette->colors, error)) return false;
    const NearestColorQF nearest(palette->colors);
    table.ForEach([&](uint32_t color, uint32_t& index) { index = nearest.Index(color); });
  }
  // Frames that are transparent everywhere still need a colour map.
  if (palette->colors.empty()) palette->colors.push_back(0);
  // One past the last colour: 200 colours give index 200, and a full 256 give -1. That cannot
  // happen when transparency was asked for, as both branches then stop at 255 colours.
  palette->transparent = palette->colors.size() < kMaxColors ? static_cast<int>(palette->colors.size()) : -1;
  return true;
}
