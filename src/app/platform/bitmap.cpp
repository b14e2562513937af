/*
 * Sizes and zero-fills the pixel memory. Bounds include both edges: (0, 0, 479, 359) in B_RGB32
 * gives 480 x 360 pixels, 1920 bytes a row, 691200 in all.
 */
#include "app/platform/bitmap.h"

#include <cstddef>

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool) : bounds_(bounds), space_(space) {
  const int32_t width = static_cast<int32_t>(bounds.right - bounds.left) + 1;
  const int32_t height = static_cast<int32_t>(bounds.bottom - bounds.top) + 1;
  const int32_t bytesPerPixel = space == B_RGB32 ? 4 : 1;
  // Bounds with no width or height give an empty buffer, not a negative size.
  bytesPerRow_ = width > 0 ? width * bytesPerPixel : 0;
  bits_.assign(static_cast<size_t>(bytesPerRow_) * static_cast<size_t>(height > 0 ? height : 0), 0);
}
