// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/image_limits.h"
#include "kit/bitmap.h"

class BTranslatorRoster;

// Image decoding: JPEG (TurboJPEG) and PNG (libpng), told apart by their
// first bytes, and for textures the other common formats (stb_image). The result is a new B_RGB32 bitmap with
// bounds (0, 0, width - 1, height - 1) that the caller owns.
class BTranslationUtils {
 public:
  // The largest file GetBitmap reads and the most pixels it decodes.
  static constexpr int64_t kMaxFileBytes = io::kMaxImageBytes;
  static constexpr int64_t kMaxPixels = io::kMaxImagePixels;

  // The named file, read as a regular file of at most kMaxFileBytes. Null
  // when it cannot be read or decoded.
  static BBitmap* GetBitmap(const char* name, BTranslatorRoster* roster = nullptr);
  // The same from bytes in memory.
  static BBitmap* GetBitmap(const void* data, size_t size);
};

// The named image file, read as a regular file of at most maxBytes and
// decoded when it declares at most maxPixels. Null with the reason in
// *error: why the file cannot be read (the system's text, "is a FIFO, not a
// regular file", its size against the limit) or decoded.
BBitmap* ReadImageFile(const char* name, int64_t maxBytes, int64_t maxPixels, std::string* error);

// Decodes a JPEG or PNG image held in memory; null with the reason in
// *error.
BBitmap* DecodeImage(const void* data, size_t size, int64_t maxPixels, std::string* error);

// A texture: a JPEG or PNG image as DecodeImage reads it, or one of the
// other common formats that models carry (TGA, BMP, GIF, PSD, PNM, HDR,
// PIC). Null with the reason in *error.
BBitmap* DecodeTexture(const void* data, size_t size, int64_t maxPixels, std::string* error);

// The named texture file, read as ReadImageFile reads and decoded as
// DecodeTexture does.
BBitmap* ReadTextureFile(const char* name, int64_t maxBytes, int64_t maxPixels, std::string* error);
