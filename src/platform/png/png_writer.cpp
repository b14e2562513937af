#include "platform/png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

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

// Kept apart from WritePng so that no C++ object lives across the setjmp.
bool Encode(std::FILE* file, const BBitmap& bitmap, std::vector<png_byte>& row) {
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
  png_init_io(png, file);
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

bool WritePng(const BBitmap& bitmap, const char* path, std::string* error) {
  if (!bitmap.IsValid() || (bitmap.ColorSpace() != B_RGB32 && bitmap.ColorSpace() != B_CMAP8)) {
    if (error != nullptr) *error = "nothing to write: the bitmap is empty";
    return false;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(bitmap.PixelWidth()) * 3);
  const bool encoded = Encode(file, bitmap, row);
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    if (error != nullptr) *error = encoded ? std::strerror(errno) : "the PNG encoder failed";
    std::remove(path);
    return false;
  }
  return true;
}
