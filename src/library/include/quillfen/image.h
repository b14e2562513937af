// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "quillfen/export.h"

namespace quillfen {

// How a picture's pixels are laid out in memory, row after row from the
// top left.
enum class PixelFormat {
  kRgb,      // R, G, B: 3 bytes a pixel
  kRgba,     // R, G, B, A: 4 bytes a pixel; A is 255, or 0 (over black) where
             // a transparent background shows
  kIndexed,  // the 8-bit surface: 1 byte a pixel, an index of the colour map
             // (255 transparent)
};

// Bytes a pixel of the format takes: 3, 4 or 1. Throws Error for a value
// that is none of the formats.
QUILLFEN_API int BytesPerPixel(PixelFormat format);

// A caller's memory that a picture or a surface is written into: width x
// height pixels of the format, rows `stride` bytes apart (at least width x
// BytesPerPixel).
struct Pixels {
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  std::ptrdiff_t stride = 0;
  PixelFormat format = PixelFormat::kRgb;
};

// A picture or a surface the library made, which owns its pixels: rows
// without padding.
class QUILLFEN_API Image {
 public:
  Image();
  // Uninitialised pixels; throws Error for a negative side or a format
  // that is none of the formats.
  Image(int32_t width, int32_t height, PixelFormat format);
  ~Image();
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(width_) * BytesPerPixel(format_); }
  size_t Size() const { return static_cast<size_t>(Stride()) * static_cast<size_t>(height_); }
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  // The image as memory to write into.
  Pixels Target() { return {data_.get(), width_, height_, Stride(), format_}; }

  // A picture (kRgb or kRgba) as PNG - 8-bit RGB, or RGBA for kRgba - the
  // bytes `qf render --png` writes for the same pixels; written whole or not
  // at all. Throws Error (a surface has no colours of its own; the file
  // cannot be written).
  void SavePng(const std::string& path) const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  PixelFormat format_ = PixelFormat::kRgb;
  std::unique_ptr<uint8_t[]> data_;
};

}  // namespace quillfen
