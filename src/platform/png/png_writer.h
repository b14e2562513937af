// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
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

// The same with the bitmap's transparency as an 8-bit RGBA PNG: a mask of
// width x height bytes, row after row, non-zero where the pixel shows
// nothing (alpha 0, and black beneath it); every other pixel has alpha
// 255. Without a mask (null) these are EncodePng and WritePng.
bool EncodePng(const BBitmap& bitmap, const uint8_t* transparent, std::vector<unsigned char>* out,
               std::string* error);
bool WritePng(const BBitmap& bitmap, const uint8_t* transparent, const char* path, std::string* error);

// Pixels as 0xAARRGGBB words, rows rowPixels apart, encoded as an 8-bit
// PNG, RGBA with the words' alpha or RGB without it, each row handed to
// write as it is encoded (false from write stops it). Upscaling is the
// caller's: each pixel is written once.
using PngSinkQF = bool (*)(void* context, const unsigned char* data, size_t size);
bool EncodePngWords(const uint32_t* pixels, size_t rowPixels, int32_t width, int32_t height, bool alpha,
                    PngSinkQF write, void* context, std::string* error);
