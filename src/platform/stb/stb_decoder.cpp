// SPDX-License-Identifier: MIT
#include "platform/stb/stb_decoder.h"

#include <stb/stb_image.h>

#include <climits>
#include <memory>

#include "platform/translation/new_bitmap.h"

namespace {

// Turns an encoded image in memory into an opaque 32-bit bitmap in steps: the header is probed for
// its size, the pixels are decoded to RGBA, and each is blended over black into a new bitmap. The
// decoded buffer is released by this deleter on whichever return is taken, while the bitmap leaves
// its smart pointer only once it is filled.
struct FreeImage {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

BBitmap* DecodeWithStb(const void* data, size_t size, int64_t maxPixels, std::string* error) {
  // The library takes the length as an int, so a larger size must be turned away before the cast
  // below.
  if (size == 0 || size > INT_MAX) {
    *error = size == 0 ? "is empty, not an image" : "is too large to be an image";
    return nullptr;
  }
  const auto* bytes = static_cast<const stbi_uc*>(data);
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0) {
    *error = "is not an image of a kind read here (PNG, JPEG, TGA, BMP, GIF, PSD, PNM, HDR, PIC)";
    return nullptr;
  }
  if (width <= 0 || height <= 0 || int64_t{width} * height > maxPixels) {
    *error = "declares " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  const std::unique_ptr<stbi_uc, FreeImage> pixels(
      stbi_load_from_memory(bytes, length, &width, &height, &channels, 4));
  if (pixels == nullptr) {
    const char* why = stbi_failure_reason();
    *error = std::string("the image is damaged: ") + (why != nullptr ? why : "it cannot be decoded");
    return nullptr;
  }
  std::unique_ptr<BBitmap> bitmap = NewRgb32(width, height, error);
  if (bitmap == nullptr) return nullptr;
  auto* out = static_cast<unsigned char*>(bitmap->Bits());
  for (int y = 0; y < height; ++y) {
    const stbi_uc* in = pixels.get() + static_cast<size_t>(y) * width * 4;
    auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * bitmap->BytesPerRow());
    for (int x = 0; x < width; ++x, in += 4) {
      // Rounds to the nearest whole value: colour 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100, and alpha 255 leaves the colour unchanged.
      const auto over = [&](stbi_uc c) { return static_cast<uint32_t>((c * in[3] + 127) / 255); };
      row[x] = 0xff000000u | over(in[0]) << 16 | over(in[1]) << 8 | over(in[2]);
    }
  }
  return bitmap.release();
}
