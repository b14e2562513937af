// SPDX-License-Identifier: MIT
#include "kit/draw_bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kit/blit.h"

namespace {

PixelRect Intersect(PixelRect a, PixelRect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

PixelRect Whole(const BBitmap& bitmap) {
  return {0, 0, bitmap.PixelWidth() - 1, bitmap.PixelHeight() - 1};
}

// Hands the kernel one row at a time. The rectangle is in the source's coordinates, and dx and dy
// move it to the target's. It must already be clipped to both bitmaps, as nothing is checked here.
// From and To must match the pixel sizes, because the column offsets are added to typed pointers
// and so count pixels, not bytes.
template <class From, class To, class Kernel>
void CopyRows(const BBitmap& source, PixelRect from, BBitmap& target, int32_t dx, int32_t dy, Kernel kernel) {
  const auto* sourceBytes = static_cast<const uint8_t*>(source.Bits());
  auto* targetBytes = static_cast<uint8_t*>(target.Bits());
  const int32_t count = from.Width();
  for (int32_t y = from.top; y <= from.bottom; ++y) {
    const auto* row =
        reinterpret_cast<const From*>(sourceBytes + static_cast<ptrdiff_t>(y) * source.BytesPerRow());
    auto* out = reinterpret_cast<To*>(targetBytes + static_cast<ptrdiff_t>(y + dy) * target.BytesPerRow());
    kernel(row + from.left, out + from.left + dx, count);
  }
}

}  // namespace

// Clips once in the source's coordinates, then picks one kernel for the pair of colour spaces. The
// result is the rectangle written, in the target's coordinates, or a default PixelRect when
// nothing was drawn. Any mode other than B_OP_OVER copies.
PixelRect DrawBitmapRect(const BBitmap& source, PixelRect from, BBitmap& target, PixelRect to, PixelRect clip,
                         drawing_mode mode) {
  if (!source.IsValid() || !target.IsValid() || from.IsEmpty() || to.IsEmpty()) return {};
  // Rectangles of unequal size share their top left part.
  from.right = from.left + std::min(from.Width(), to.Width()) - 1;
  from.bottom = from.top + std::min(from.Height(), to.Height()) - 1;
  const int32_t dx = to.left - from.left;
  const int32_t dy = to.top - from.top;

  // What may be written, in the target's coordinates, taken back to the
  // source's and cut to the source bitmap and the source rectangle.
  const PixelRect writable = Intersect(Whole(target), clip);
  PixelRect area = Intersect(from, Whole(source));
  // With from at columns 0..9, to.left at -3 and a target 100 wide, dx is -3 and the writable
  // columns 0..99 become 3..102. The area is then 3..9, which lands on columns 0..6.
  area = Intersect(area, {writable.left - dx, writable.top - dy, writable.right - dx, writable.bottom - dy});
  if (area.IsEmpty()) return {};

  const color_space in = source.ColorSpace();
  const color_space out = target.ColorSpace();
  const bool over = mode == B_OP_OVER;
  if (in == B_CMAP8 && out == B_RGB32) {
    const uint32_t* map = source.ColorMap().data();
    if (over) {
      CopyRows<uint8_t, uint32_t>(
          source, area, target, dx, dy,
          [map](const uint8_t* s, uint32_t* d, int32_t n) { Blit1to4Key(s, d, n, map); });
    } else {
      CopyRows<uint8_t, uint32_t>(
          source, area, target, dx, dy,
          [map](const uint8_t* s, uint32_t* d, int32_t n) { Blit1to4(s, d, n, map); });
    }
  } else if (in == B_RGB32 && out == B_RGB32) {
    // The mode makes no difference here: whole words are copied, alpha included, and no value
    // counts as transparent.
    CopyRows<uint32_t, uint32_t>(source, area, target, dx, dy, Blit4to4);
  } else if (in == B_CMAP8 && out == B_CMAP8) {
    CopyRows<uint8_t, uint8_t>(source, area, target, dx, dy, over ? Blit1to1Key : Blit1to1);
  } else {
    return {};  // 32-bit pixels are not reduced to the colour map
  }
  return {area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
}

void FillRect32(BBitmap& target, PixelRect rect, uint32_t pixel) {
  if (!target.IsValid() || target.ColorSpace() != B_RGB32) return;
  rect = Intersect(rect, Whole(target));
  auto* bytes = static_cast<uint8_t*>(target.Bits());
  for (int32_t y = rect.top; y <= rect.bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * target.BytesPerRow());
    // The end pointer is exclusive while rect.right is inclusive, hence the + 1.
    std::fill(row + rect.left, row + rect.right + 1, pixel);
  }
}

// Copies the top left part that both bitmaps share, without scaling. It goes row by row because
// the two may differ in bytes per row. An invalid bitmap has height 0, so no row is copied.
void CopyPixels(const BBitmap& from, BBitmap& to) {
  if (from.ColorSpace() != B_RGB32 || to.ColorSpace() != B_RGB32) return;
  const int32_t rows = std::min(from.PixelHeight(), to.PixelHeight());
  const auto bytes = static_cast<size_t>(std::min(from.BytesPerRow(), to.BytesPerRow()));
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(to.Bits()) + static_cast<size_t>(y) * to.BytesPerRow(),
                static_cast<const uint8_t*>(from.Bits()) + static_cast<size_t>(y) * from.BytesPerRow(),
                bytes);
  }
}

void TileBitmap(const BBitmap& source, BBitmap& target) {
  if (!source.IsValid() || !target.IsValid()) return;
  const PixelRect from = Whole(source);
  const PixelRect all = Whole(target);
  if (from.IsEmpty()) return;
  for (int32_t y = 0; y <= all.bottom; y += from.Height()) {
    for (int32_t x = 0; x <= all.right; x += from.Width()) {
      // Tiles may reach past the right and bottom edges, and the clip cuts them: a source 4 wide
      // on a target 10 wide starts at 0, 4 and 8, and the last tile fills only columns 8 and 9.
      DrawBitmapRect(source, from, target, {x, y, x + from.Width() - 1, y + from.Height() - 1}, all,
                     B_OP_COPY);
    }
  }
}
