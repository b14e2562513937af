#include "platform/gif/gif_palette.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kQuantisedColours = 255;  // one index stays free for transparency

struct AttrDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct HistogramDeleter {
  void operator()(liq_histogram* histogram) const { liq_histogram_destroy(histogram); }
};
struct ResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

bool Quantise(ColourTable& table, std::vector<uint32_t>* colours, std::string* error) {
  const std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (attr == nullptr || liq_set_max_colors(attr.get(), kQuantisedColours) != LIQ_OK) {
    *error = "cannot set up the colour quantiser";
    return false;
  }
  const std::unique_ptr<liq_histogram, HistogramDeleter> histogram(liq_histogram_create(attr.get()));
  if (histogram == nullptr) {
    *error = "cannot set up the colour quantiser";
    return false;
  }
  std::vector<liq_histogram_entry> entries;
  entries.reserve(table.Size());
  table.ForEach([&](uint32_t colour, uint32_t& count) {
    liq_histogram_entry entry{};
    entry.color = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                   static_cast<unsigned char>(colour), 255};
    entry.count = count;
    entries.push_back(entry);
  });
  liq_result* raw = nullptr;
  liq_error status = liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                                              static_cast<int>(entries.size()), 0);
  if (status == LIQ_OK) status = liq_histogram_quantize(histogram.get(), attr.get(), &raw);
  const std::unique_ptr<liq_result, ResultDeleter> result(raw);
  if (status != LIQ_OK || result == nullptr) {
    *error = status == LIQ_OUT_OF_MEMORY ? "out of memory while choosing the palette"
                                         : "the colour quantiser failed";
    return false;
  }
  const liq_palette* chosen = liq_get_palette(result.get());
  colours->clear();
  for (unsigned i = 0; i < chosen->count && i < kQuantisedColours; ++i) {
    const liq_color& c = chosen->entries[i];
    colours->push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
  }
  return !colours->empty();
}

}  // namespace

uint8_t NearestIndex(const std::vector<uint32_t>& colours, uint32_t colour) {
  const int r = static_cast<int>(colour >> 16 & 0xff);
  const int g = static_cast<int>(colour >> 8 & 0xff);
  const int b = static_cast<int>(colour & 0xff);
  int best = 0;
  int bestDistance = 3 * 255 * 255 + 1;
  for (size_t i = 0; i < colours.size(); ++i) {
    const int dr = static_cast<int>(colours[i] >> 16 & 0xff) - r;
    const int dg = static_cast<int>(colours[i] >> 8 & 0xff) - g;
    const int db = static_cast<int>(colours[i] & 0xff) - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
      if (distance == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

bool BuildGifPalette(ColourTable& table, GifPalette* palette, std::string* error) {
  palette->colours.clear();
  palette->exact = table.Size() <= 256;
  if (palette->exact) {
    table.ForEach([&](uint32_t colour, uint32_t&) { palette->colours.push_back(colour); });
    std::sort(palette->colours.begin(), palette->colours.end());
    for (size_t i = 0; i < palette->colours.size(); ++i)
      table[palette->colours[i]] = static_cast<uint32_t>(i);
  } else {
    if (!Quantise(table, &palette->colours, error)) return false;
    table.ForEach([&](uint32_t colour, uint32_t& index) { index = NearestIndex(palette->colours, colour); });
  }
  palette->transparent = palette->colours.size() < 256 ? static_cast<int>(palette->colours.size()) : -1;
  return true;
}
