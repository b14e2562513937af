// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/bitmap.h"

// Decodes a PNG image held in memory (libpng) into a new B_RGB32 bitmap with
// bounds (0, 0, width - 1, height - 1), owned by the caller: any bit depth
// and colour type, transparency laid over black, gamma left as stored. The
// size the header declares is checked against maxPixels before any row is
// decoded. Null, with the reason in *error, when the bytes are no PNG, the
// image is too large or the data is damaged.
BBitmap* DecodePng(const void* data, size_t size, int64_t maxPixels, std::string* error);

// Whether the bytes start with the PNG signature.
bool LooksLikePng(const void* data, size_t size);
