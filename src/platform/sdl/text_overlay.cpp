// SPDX-License-Identifier: MIT
#include "platform/sdl/text_overlay.h"

#include <algorithm>

#include "platform/sdl/overlay_font.h"

namespace {

// Space between the panel's edge and the text, in pixels.
constexpr int32_t kPadding = 6;

// Centres a block of text on the screen and blends it into screen rows. Layout splits the text
// into lines, sizes a panel around them and marks each glyph pixel in a byte mask; Apply then only
// reads that mask, one row at a time. Panel and mask belong together: the mask has one byte per
// panel pixel, so both are rebuilt in the same Layout call.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Equality is let through so that empty text, or text after a final line feed, still yields an
  // empty last line, which is dropped below: "a\nb\n" gives "a" and "b", and "" gives no lines.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A closing line feed ends the last line; it starts no new one.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

void TextOverlayQF::Layout(const std::string& text, int32_t width, int32_t height) {
  // Cleared first, so that an early return leaves nothing of the previous text.
  panel_ = PixelRect();
  ink_.clear();
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty() || width <= 0 || height <= 0) return;
  size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  // The last column and line need only their glyph, not their whole cell.
  const auto extent = [](size_t cells, int cell, int glyph) {
    // Ten columns take 10 * 6 - 1 + 12 = 71 pixels. The sum is 64-bit so that a very long line
    // cannot overflow before it is cut to the screen.
    return static_cast<int64_t>(cells) * cell - (cell - glyph) + int64_t{2} * kPadding;
  };
  const auto panelWidth = static_cast<int32_t>(
      std::min<int64_t>(width, extent(columns, overlay_font::kCellWidth, overlay_font::kGlyphWidth)));
  const auto panelHeight = static_cast<int32_t>(
      std::min<int64_t>(height, extent(lines.size(), overlay_font::kCellHeight, overlay_font::kGlyphHeight)));
  // On a screen 320 wide, a panel of 71 covers columns 124 to 194, both included.
  panel_.left = (width - panelWidth) / 2;
  panel_.top = (height - panelHeight) / 2;
  panel_.right = panel_.left + panelWidth - 1;
  panel_.bottom = panel_.top + panelHeight - 1;
  ink_.assign(static_cast<size_t>(panelWidth) * static_cast<size_t>(panelHeight), 0);
  for (size_t n = 0; n < lines.size(); ++n) {
    const int32_t top = kPadding + static_cast<int32_t>(n) * overlay_font::kCellHeight;
    for (size_t i = 0; i < lines[n].size(); ++i) {
      const int32_t left = kPadding + static_cast<int32_t>(i) * overlay_font::kCellWidth;
      for (int y = 0; y < overlay_font::kGlyphHeight; ++y) {
        for (int x = 0; x < overlay_font::kGlyphWidth; ++x) {
          const int32_t px = left + x, py = top + y;
          // Where the panel was cut to the screen, a pixel past its right edge would otherwise
          // land in the mask's next row, and one below it outside the mask.
          if (px >= panelWidth || py >= panelHeight || !overlay_font::Ink(lines[n][i], x, y)) continue;
          ink_[static_cast<size_t>(py) * static_cast<size_t>(panelWidth) + static_cast<size_t>(px)] = 1;
        }
      }
    }
  }
}

void TextOverlayQF::Apply(int32_t y, int32_t left, uint32_t* row, int32_t count) const {
  if (Empty() || y < panel_.top || y > panel_.bottom) return;
  // The overlap of the span and the panel, in screen columns: with the panel at 124 to 194, 50
  // pixels from column 100 give 124 to 149. Without overlap, from exceeds to and the row stays as
  // it is.
  const int32_t from = std::max(left, panel_.left);
  const int32_t to = std::min(left + count - 1, panel_.right);
  const uint8_t* ink =
      ink_.data() + static_cast<size_t>(y - panel_.top) * static_cast<size_t>(panel_.Width());
  for (int32_t x = from; x <= to; ++x) row[x - left] = ink[x - panel_.left] != 0 ? kInk : Dim(row[x - left]);
}
