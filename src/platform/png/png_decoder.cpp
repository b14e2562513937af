// SPDX-License-Identifier: MIT
#include "platform/png/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/translation/new_bitmap.h"

namespace {

// Turns PNG bytes in memory into a new 32-bit bitmap with libpng. DecodePng checks the signature,
// creates the libpng structs and hands everything that must be freed to Decode, which sets the
// error jump and does the reading. libpng pulls its input through ReadFromMemory, which advances
// the shared Source, and a libpng failure goes through KeepError back into Decode as a false
// result. DecodePng then frees the structs on either outcome and passes on the bitmap or deletes
// it.
struct Source {
  const unsigned char* bytes;
  size_t size;
  size_t at;
};

extern "C" void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // Compared with the remainder, since at + count could wrap: with size 100 and at 90, a request
  // for 20 bytes exceeds the 10 left and fails.
  if (count > source->size - source->at) png_error(png, "the file ends inside the image");
  std::memcpy(out, source->bytes + source->at, count);
  source->at += count;
}

// libpng's message, kept for the caller.
extern "C" void KeepError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng does not allow an error handler to return, so control goes back to the setjmp in
  // Decode.
  png_longjmp(png, 1);
}

extern "C" void IgnoreWarning(png_structp, png_const_charp) {}

// The part that runs under libpng's longjmp: no object with a destructor
// lives here, and what must outlive a jump is passed in.
bool Decode(png_structp png, png_infop info, Source* source, int64_t maxPixels, BBitmap** result,
            std::vector<png_bytep>* rows, std::string* error) {
  if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp): libpng reports errors by longjmp
  png_set_read_fn(png, source, ReadFromMemory);
  // The header's size is checked before libpng allocates for rows.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || int64_t{width} * int64_t{height} > maxPixels) {
    *error = "declares " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels";
    return false;
  }
  // Everything becomes 8-bit B, G, R, A.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const png_color_16 black{0, 0, 0, 0, 0};
  png_set_background(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_set_interlace_handling(png);
  // Fixes the layout of the output rows, so every conversion has to be requested before it.
  png_read_update_info(png, info);
  *result = NewRgb32(static_cast<int>(width), static_cast<int>(height), error).release();
  // The bitmap is already stored through result, so a jump during the reads below still leaves it
  // for DecodePng to delete.
  if (*result == nullptr) return false;
  rows->resize(height);
  auto* bits = static_cast<png_bytep>((*result)->Bits());
  // Rows are placed by BytesPerRow, so libpng writes straight into the bitmap even if its rows are
  // padded.
  for (png_uint_32 y = 0; y < height; ++y)
    (*rows)[y] = bits + static_cast<size_t>(y) * (*result)->BytesPerRow();
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool LooksLikePng(const void* data, size_t size) {
  return size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0;
}

BBitmap* DecodePng(const void* data, size_t size, int64_t maxPixels, std::string* error) {
  if (!LooksLikePng(data, size)) {
    *error = "not a PNG image";
    return nullptr;
  }
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, KeepError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = "not enough memory to decode the PNG image";
    return nullptr;
  }
  Source source{static_cast<const unsigned char*>(data), size, 0};
  BBitmap* bitmap = nullptr;
  std::vector<png_bytep> rows;
  std::string why;
  const bool decoded = Decode(png, info, &source, maxPixels, &bitmap, &rows, &why);
  png_destroy_read_struct(&png, &info, nullptr);
  // A filled why means a refused size or a failed bitmap; an empty one means libpng jumped and
  // left its text in message.
  if (!decoded) {
    delete bitmap;
    *error = !why.empty() ? why : "the PNG image is damaged: " + message;
    return nullptr;
  }
  return bitmap;
}
