#pragma once

#include "kit/bitmap.h"

class BTranslatorRoster;

// Image decoding. JPEG images are decoded (TurboJPEG); the result is a new
// B_RGB32 bitmap with bounds (0, 0, width - 1, height - 1) that the caller
// owns. A file that cannot be read or decoded gives null.
class BTranslationUtils {
 public:
  static BBitmap* GetBitmap(const char* name, BTranslatorRoster* roster = nullptr);
  // The same from bytes in memory.
  static BBitmap* GetBitmap(const void* data, size_t size);
};
