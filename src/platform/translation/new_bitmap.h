// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <new>
#include <string>

#include "kit/bitmap.h"

// A new B_RGB32 bitmap of width x height for a decoder to fill, or null with
// the reason in *error when it cannot be had (out of memory, or a side the
// bitmap refuses).
inline std::unique_ptr<BBitmap> NewRgb32(int width, int height, std::string* error) {
  std::unique_ptr<BBitmap> bitmap;
  try {
    bitmap = std::make_unique<BBitmap>(
        BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_RGB32);
  } catch (const std::bad_alloc&) {
    bitmap.reset();
  }
  if (bitmap == nullptr || !bitmap->IsValid()) {
    *error = "not enough memory for an image of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels";
    return nullptr;
  }
  return bitmap;
}
