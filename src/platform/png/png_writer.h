#pragma once

#include <string>

#include "kit/bitmap.h"

// Writes a B_RGB32 or B_CMAP8 bitmap (through the system colour map) as an
// 8-bit RGB PNG. The file holds nothing but the pixels, so the same bitmap
// always gives the same bytes. On failure returns false and says why in
// *error.
bool WritePng(const BBitmap& bitmap, const char* path, std::string* error);
