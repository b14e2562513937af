// SPDX-License-Identifier: MIT
#include "platform/translation/translation_utils.h"

#include <vector>

#include "io/input_file.h"
#include "platform/jpeg/jpeg_decoder.h"
#include "platform/png/png_decoder.h"
#include "platform/stb/stb_decoder.h"

// Chooses an image decoder by the data's leading bytes and hands back its bitmap. The functions
// that take a file name read the whole file into a local buffer, which lives until the decode is
// done, then go on as the in-memory ones do. A failed read or decode comes back as null, and the
// limits are passed down unchanged.
BBitmap* DecodeImage(const void* data, size_t size, int64_t maxPixels, std::string* error) {
  if (LooksLikePng(data, size)) return DecodePng(data, size, maxPixels, error);
  if (LooksLikeJpeg(data, size)) return DecodeJpeg(data, size, maxPixels, error);
  *error = size == 0 ? "is empty, not an image" : "is neither a JPEG nor a PNG image";
  return nullptr;
}

BBitmap* DecodeTexture(const void* data, size_t size, int64_t maxPixels, std::string* error) {
  // The stb decoder gets what the two tests reject, empty data included, and words its own error
  // for it.
  if (LooksLikePng(data, size) || LooksLikeJpeg(data, size)) return DecodeImage(data, size, maxPixels, error);
  return DecodeWithStb(data, size, maxPixels, error);
}

BBitmap* ReadTextureFile(const char* name, int64_t maxBytes, int64_t maxPixels, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!io::ReadWholeFile(name, maxBytes, &bytes, error)) return nullptr;
  return DecodeTexture(bytes.data(), bytes.size(), maxPixels, error);
}

BBitmap* ReadImageFile(const char* name, int64_t maxBytes, int64_t maxPixels, std::string* error) {
  std::vector<unsigned char> bytes;
  if (!io::ReadWholeFile(name, maxBytes, &bytes, error)) return nullptr;
  return DecodeImage(bytes.data(), bytes.size(), maxPixels, error);
}

// The roster is ignored, and the reason for a failure is dropped with the local string.
BBitmap* BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster*) {
  std::string error;
  return name != nullptr ? ReadImageFile(name, kMaxFileBytes, kMaxPixels, &error) : nullptr;
}

BBitmap* BTranslationUtils::GetBitmap(const void* data, size_t size) {
  std::string error;
  return DecodeImage(data, size, kMaxPixels, &error);
}
