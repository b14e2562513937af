#include "platform/jpeg/jpeg_decoder.h"

#include <turbojpeg.h>

#include <climits>
#include <memory>

#include "platform/translation/new_bitmap.h"

bool LooksLikeJpeg(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

BBitmap* DecodeJpeg(const void* data, size_t size, int64_t maxPixels, std::string* error) {
  if (data == nullptr || size == 0 || size > ULONG_MAX) {
    *error = "holds no image";
    return nullptr;
  }
  const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  if (decoder == nullptr) {
    *error = tjGetErrorStr2(nullptr);
    return nullptr;
  }
  auto* jpeg = const_cast<unsigned char*>(static_cast<const unsigned char*>(data));
  const auto length = static_cast<unsigned long>(size);
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), jpeg, length, &width, &height, &subsampling, &colorspace) != 0) {
    *error = std::string("not a JPEG image that can be decoded: ") + tjGetErrorStr2(decoder.get());
    return nullptr;
  }
  const int64_t pixels = int64_t{width} * height;
  if (width <= 0 || height <= 0 || pixels > maxPixels) {
    *error = "declares " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  std::unique_ptr<BBitmap> bitmap = NewRgb32(width, height, error);
  if (bitmap == nullptr) return nullptr;
  // B_RGB32 is B, G, R, A in memory: TurboJPEG's BGRX, with A set after.
  if (tjDecompress2(decoder.get(), jpeg, length, static_cast<unsigned char*>(bitmap->Bits()), width,
                    bitmap->BytesPerRow(), height, TJPF_BGRX, TJFLAG_ACCURATEDCT) != 0 &&
      tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    *error = std::string("the JPEG decoder failed: ") + tjGetErrorStr2(decoder.get());
    return nullptr;
  }
  auto* bytes = static_cast<unsigned char*>(bitmap->Bits());
  for (int32_t i = 3; i < bitmap->BitsLength(); i += 4) bytes[i] = 255;
  return bitmap.release();
}
