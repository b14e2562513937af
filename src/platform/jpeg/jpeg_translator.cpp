/*
 * Loads a JPEG into a new bitmap along one path: the overload taking a name reads the whole file
 * into memory and passes the bytes to the other, which reads the header, checks the size,
 * allocates the bitmap and lets TurboJPEG write straight into its rows. Failures to read or decode
 * come back as null, without a reason.
 */
#include <turbojpeg.h>

#include <cstdio>
#include <vector>

#include "platform/jpeg/translation_utils.h"

namespace {

// Larger images are refused rather than decoded.
constexpr int kMaxSide = 1 << 14;

// A file that cannot be opened and an empty one both give no bytes, which the caller turns into
// null.
std::vector<unsigned char> ReadFile(const char* name) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return bytes;
  unsigned char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

}  // namespace

BBitmap* BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster*) {
  if (name == nullptr) return nullptr;
  const std::vector<unsigned char> bytes = ReadFile(name);
  if (bytes.empty()) return nullptr;
  return GetBitmap(bytes.data(), bytes.size());
}

BBitmap* BTranslationUtils::GetBitmap(const void* data, size_t size) {
  if (data == nullptr || size == 0 || size > 0x7fffffffu) return nullptr;
  tjhandle decoder = tjInitDecompress();
  if (decoder == nullptr) return nullptr;
  auto* jpeg = const_cast<unsigned char*>(static_cast<const unsigned char*>(data));
  const auto length = static_cast<unsigned long>(size);
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  BBitmap* bitmap = nullptr;
  // A warning from the header call counts as failure here; only the decoding below tolerates one.
  // The sides are checked before the bitmap is allocated.
  if (tjDecompressHeader3(decoder, jpeg, length, &width, &height, &subsampling, &colorspace) == 0 &&
      width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide) {
    // Bounds are inclusive: an image 640 wide has its right edge at 639.
    bitmap = new BBitmap(BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_RGB32);
    // B_RGB32 is B, G, R, A in memory: TurboJPEG's BGRX, with A set after.
    // A warning (a truncated file, say) still leaves a whole image: what the
    // file held, the rest grey.
    if (tjDecompress2(decoder, jpeg, length, static_cast<unsigned char*>(bitmap->Bits()), width,
                      bitmap->BytesPerRow(), height, TJPF_BGRX, TJFLAG_ACCURATEDCT) != 0 &&
        tjGetErrorCode(decoder) != TJERR_WARNING) {
      delete bitmap;
      bitmap = nullptr;
    } else {
      auto* bytes = static_cast<unsigned char*>(bitmap->Bits());
      // The X byte is undefined after decoding, so alpha is set over the whole buffer, row padding
      // included.
      for (int32_t i = 3; i < bitmap->BitsLength(); i += 4) bytes[i] = 255;
    }
  }
  tjDestroy(decoder);
  return bitmap;
}
