// SPDX-License-Identifier: MIT
#include "platform/png/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "io/output_file.h"
#include "kit/color_map.h"

namespace {

// One row as R, G, B bytes.
void RowToRgb(const BBitmap& bitmap, int32_t y, std::vector<png_byte>& out) {
  const auto* row =
      static_cast<const uint8_t*>(bitmap.Bits()) + static_cast<size_t>(y) * bitmap.BytesPerRow();
  for (int32_t x = 0; x < bitmap.PixelWidth(); ++x) {
    uint32_t pixel = 0;
    if (bitmap.ColorSpace() == B_CMAP8) {
      pixel = kSystemColorMap[row[x]];
    } else {
      std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
    }
    out[static_cast<size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
    out[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
    out[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
  }
}

extern "C" void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

extern "C" void FlushMemory(png_structp) {}

// Kept apart from EncodePng so that no C++ object lives across the setjmp.
bool Encode(std::vector<unsigned char>* out, const BBitmap& bitmap, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng reports errors by longjmp
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, WriteToMemory, FlushMemory);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.PixelWidth()),
               static_cast<png_uint_32>(bitmap.PixelHeight()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < bitmap.PixelHeight(); ++y) {
    RowToRgb(bitmap, y, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const BBitmap& bitmap, std::vector<unsigned char>* out, std::string* error) {
  out->clear();
  if (!bitmap.IsValid() || (bitmap.ColorSpace() != B_RGB32 && bitmap.ColorSpace() != B_CMAP8)) {
    if (error != nullptr) *error = "nothing to write: the bitmap is empty";
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(bitmap.PixelWidth()) * 3);
  if (!Encode(out, bitmap, row)) {
    if (error != nullptr) *error = "the PNG encoder failed";
    return false;
  }
  return true;
}

bool WritePng(const BBitmap& bitmap, const char* path, std::string* error) {
  std::vector<unsigned char> bytes;
  std::string why;
  if (!EncodePng(bitmap, &bytes, &why) || !io::WriteFile(path, bytes.data(), bytes.size(), &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}
