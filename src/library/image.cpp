// SPDX-License-Identifier: MIT
#include "quillfen/image.h"

#include <cstring>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "platform/png/png_writer.h"
#include "quillfen/error.h"

namespace quillfen {

int BytesPerPixel(PixelFormat format) {
  // There is no default case, so the compiler can warn when a new format is not handled here.
  switch (format) {
    case PixelFormat::kRgb:
      return 3;
    case PixelFormat::kRgba:
      return 4;
    case PixelFormat::kIndexed:
      return 1;
  }
  // A value cast to the enum that names none of its formats.
  throw Error("", "format: " + std::to_string(static_cast<int>(format)) + " is not kRgb, kRgba or kIndexed");
}

Image::Image() = default;

Image::Image(int32_t width, int32_t height, PixelFormat format)
    : width_(width), height_(height), format_(format) {
  if (width < 0 || height < 0)
    throw Error("", "image: " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; a side is 0 or more");
  // Size() goes through BytesPerPixel, so an unknown format throws here before anything is
  // allocated. A side of 0 gives an empty array, not a null pointer.
  data_.reset(new uint8_t[Size()]);
}

Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

namespace {

// The encoder's output callback: context is SavePng's png vector, and each piece is added behind
// the earlier ones.
bool AppendBytes(void* context, const unsigned char* data, size_t size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), data, data + size);
  return true;
}

}  // namespace

void Image::SavePng(const std::string& path) const {
  if (format_ == PixelFormat::kIndexed)
    throw Error(path, "a surface has no colours of its own: save a picture (kRgb or kRgba)");
  // The encoder takes 0xAARRGGBB words, as the programs hand it theirs.
  const bool alpha = format_ == PixelFormat::kRgba;
  const int bytes = BytesPerPixel(format_);
  std::vector<uint32_t> words(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  const uint8_t* in = data_.get();
  for (uint32_t& word : words) {
    // Each byte is widened before its shift, because a promoted int would overflow at 24 bits. The
    // kRgb bytes 10 20 30 (hex) become 0xff102030.
    word =
        (alpha ? uint32_t{in[3]} << 24 : 0xff000000u) | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    in += bytes;
  }
  std::vector<unsigned char> png;
  std::string error;
  // The PNG is built whole in memory first, and a failed encode skips WriteFile, so the path is
  // not touched. Both steps report through the same error text.
  if (!EncodePngWords(words.data(), static_cast<size_t>(width_), width_, height_, alpha, AppendBytes, &png,
                      &error) ||
      !io::WriteFile(path, png.data(), png.size(), &error))
    throw Error(path, "cannot write the PNG: " + error);
}

}  // namespace quillfen
