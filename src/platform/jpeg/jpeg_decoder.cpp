// SPDX-License-Identifier: MIT
#include "platform/jpeg/jpeg_decoder.h"

#include <turbojpeg.h>

#include <climits>
#include <cstring>
#include <memory>

#include "platform/translation/new_bitmap.h"

namespace {

// Whether the decoder's warning means the file is cut short or its data is
// corrupt, rather than something odd that leaves the picture whole.
bool IsDamage(const std::string& message) {
  return message.rfind("Premature end of JPEG file", 0) == 0 || message.rfind("Corrupt JPEG data", 0) == 0;
}

// The reason for a damaged image, worded as the PNG decoder words it.
std::string Damaged(const std::string& message) {
  static constexpr char kCorrupt[] = "Corrupt JPEG data: ";
  if (message.rfind("Premature end of JPEG file", 0) == 0)
    return "the JPEG image is damaged: the file ends inside the image";
  if (message.rfind(kCorrupt, 0) == 0)
    return "the JPEG image is damaged: " + message.substr(std::strlen(kCorrupt));
  return "the JPEG image is damaged: " + message;
}

}  // namespace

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
    // A warning that leaves the picture whole still gives the size; after
    // any other, or an error that followed a warning, the size is unknown.
    const bool warned = tjGetErrorCode(decoder.get()) == TJERR_WARNING;
    const std::string message = tjGetErrorStr2(decoder.get());
    if (!warned) {
      *error = "not a JPEG image that can be decoded: " + message;
      return nullptr;
    }
    if (IsDamage(message) || width <= 0 || height <= 0) {
      *error = Damaged(message);
      return nullptr;
    }
  }
  if (width <= 0 || height <= 0) {
    *error = "the JPEG image is damaged: the file ends before the image's size";
    return nullptr;
  }
  const int64_t pixels = int64_t{width} * height;
  if (pixels > maxPixels) {
    *error = "declares " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  std::unique_ptr<BBitmap> bitmap = NewRgb32(width, height, error);
  if (bitmap == nullptr) return nullptr;
  // B_RGB32 is B, G, R, A in memory: TurboJPEG's BGRX, with A set after.
  const auto decode = [&](int flags) {
    return tjDecompress2(decoder.get(), jpeg, length, static_cast<unsigned char*>(bitmap->Bits()), width,
                         bitmap->BytesPerRow(), height, TJPF_BGRX, TJFLAG_ACCURATEDCT | flags) == 0;
  };
  if (!decode(TJFLAG_STOPONWARNING)) {
    const bool warned = tjGetErrorCode(decoder.get()) == TJERR_WARNING;
    const std::string first = tjGetErrorStr2(decoder.get());
    if (!warned) {
      *error = "the JPEG decoder failed: " + first;
      return nullptr;
    }
    if (IsDamage(first)) {
      *error = Damaged(first);
      return nullptr;
    }
    // A warning that leaves the picture whole (an unknown JFIF revision,
    // say): the whole image is decoded, and refused only if it then meets
    // something other than that warning. Only the first warning is told,
    // so damage after it passes unseen.
    if (!decode(0)) {
      const bool warnedAgain = tjGetErrorCode(decoder.get()) == TJERR_WARNING;
      const std::string second = tjGetErrorStr2(decoder.get());
      if (!warnedAgain || second != first) {
        *error = warnedAgain ? Damaged(second) : "the JPEG decoder failed: " + second;
        return nullptr;
      }
    }
  }
  auto* bytes = static_cast<unsigned char*>(bitmap->Bits());
  for (int32_t i = 3; i < bitmap->BitsLength(); i += 4) bytes[i] = 255;
  return bitmap.release();
}
