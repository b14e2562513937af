// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/bitmap.h"

// Decodes a JPEG image held in memory (TurboJPEG) into a new B_RGB32 bitmap
// with bounds (0, 0, width - 1, height - 1), owned by the caller. The size
// the header declares is checked against maxPixels before anything is
// decoded. Null, with the reason in *error, when the bytes are no JPEG, the
// image is too large, the file is cut short or its data corrupt ("the JPEG
// image is damaged: ...", as the PNG decoder says it) or the decoder fails.
// A warning that leaves the picture whole (an unknown JFIF revision, say)
// still gives the image.
BBitmap* DecodeJpeg(const void* data, size_t size, int64_t maxPixels, std::string* error);

// Whether the bytes start like a JPEG file.
bool LooksLikeJpeg(const void* data, size_t size);
