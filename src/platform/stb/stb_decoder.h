// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/bitmap.h"

// Decodes the other common image formats held in memory (stb_image: TGA,
// BMP, GIF's first frame, PSD, PNM, HDR, PIC) into a new B_RGB32 bitmap with
// bounds (0, 0, width - 1, height - 1), owned by the caller, transparency
// laid over black as the PNG decoder does. The size the header declares is
// checked against maxPixels before anything is decoded. Null, with the
// reason in *error, when the bytes are none of these, the image is too
// large or its data is damaged. This folder alone includes that library.
BBitmap* DecodeWithStb(const void* data, size_t size, int64_t maxPixels, std::string* error);
