// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "kit/bitmap.h"

// Encodes a B_RGB32 or B_CMAP8 bitmap (through the system colour map) as an
// 8-bit RGB PNG. The file holds nothing but the pixels, so the same bitmap
// always gives the same bytes. On failure returns false and says why in
// *error.
bool EncodePng(const BBitmap& bitmap, std::vector<unsigned char>* out, std::string* error);

// EncodePng written to path as an output that never destroys (io/
// output_file.h): "-" is standard output, and a failure leaves an existing
// file as it was.
bool WritePng(const BBitmap& bitmap, const char* path, std::string* error);
