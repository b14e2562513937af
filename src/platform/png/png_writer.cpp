// SPDX-License-Identifier: MIT
#include "platform/png/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "io/output_file.h"
#include "kit/color_map.h"

namespace {

// What the encoder is given: the image's size and kind, and how to fill
// each row.
struct Rows {
  int32_t width = 0;
  int32_t height = 0;
  // Four bytes a pixel when set, three otherwise; EncodeRows sizes the row by it, and fill has to
  // write the same count.
  bool alpha = false;
  // Overwrites out in place: the vector already has the size of one row and is reused for the
  // next.
  void (*fill)(const void* source, int32_t y, std::vector<png_byte>& out) = nullptr;
  // Borrowed, and handed back to fill, which casts it to its own type: a BBitmap for
  // BitmapRowToRgb, a Words for WordRow.
  const void* source = nullptr;
};

// Where the bytes go, and whether they all went.
struct Sink {
  PngSinkQF write = nullptr;
  void* context = nullptr;
  // Once false it stays false: later bytes are dropped and Encode stops asking for rows.
  bool ok = true;
};

// The pixel of a bitmap of either kind as a word.
uint32_t BitmapPixel(const BBitmap& bitmap, const uint8_t* row, int32_t x) {
  // In the 8-bit kind x counts bytes, each an index into the colour map; in the other kind it
  // counts 4-byte words.
  if (bitmap.ColorSpace() == B_CMAP8) return kSystemColorMap[row[x]];
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
  return pixel;
}

// One row of a bitmap as R, G, B bytes.
void BitmapRowToRgb(const void* source, int32_t y, std::vector<png_byte>& out) {
  const auto& bitmap = *static_cast<const BBitmap*>(source);
  const auto* row =
      static_cast<const uint8_t*>(bitmap.Bits()) + static_cast<size_t>(y) * bitmap.BytesPerRow();
  for (int32_t x = 0; x < bitmap.PixelWidth(); ++x) {
    const uint32_t pixel = BitmapPixel(bitmap, row, x);
    // The shifts take the channels by value, so 0x00336699 gives the bytes 33, 66, 99 in hex.
    out[static_cast<size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
    out[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
    out[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
  }
}

// Words with their rows' distance, and whether their alpha is written.
struct Words {
  const uint32_t* pixels;
  // Counted in words, not bytes; it may exceed width, and the words past width are skipped.
  size_t rowPixels;
  int32_t width;
  bool alpha;
};

// Splits each word into R, G, B and, when alpha is set, A: 0xff336699 becomes 33, 66, 99, ff in
// hex. The pixel step of 4 or 3 matches the row size EncodeRows chose from the same flag.
void WordRow(const void* source, int32_t y, std::vector<png_byte>& out) {
  const auto& words = *static_cast<const Words*>(source);
  const uint32_t* row = words.pixels + static_cast<size_t>(y) * words.rowPixels;
  const size_t channels = words.alpha ? 4 : 3;
  for (int32_t x = 0; x < words.width; ++x) {
    png_byte* at = out.data() + static_cast<size_t>(x) * channels;
    at[0] = static_cast<png_byte>(row[x] >> 16);
    at[1] = static_cast<png_byte>(row[x] >> 8);
    at[2] = static_cast<png_byte>(row[x]);
    if (words.alpha) at[3] = static_cast<png_byte>(row[x] >> 24);
  }
}

// A refusal is only recorded, not raised as a libpng error, so Encode leaves its loop normally and
// ok tells EncodeRows that the sink was the cause.
extern "C" void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (sink->ok && !sink->write(sink->context, data, length)) sink->ok = false;
}

// Given to libpng because a null flush function would make it fall back on its own, which expects
// a stdio file.
extern "C" void FlushSink(png_structp) {}

bool AppendToVector(void* context, const unsigned char* data, size_t size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), data, data + size);
  return true;
}

// Kept apart from the callers so that no C++ object lives across the
// setjmp. False when libpng fails or the sink refused bytes.
bool Encode(Sink* sink, const Rows& rows, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Errors from the libpng calls below land here, so the structs are freed on this path as well as
  // at the end.
  if (setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng reports errors by longjmp
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, WriteToSink, FlushSink);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
               rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // A refusing sink is noticed before the next row, which saves converting the rest of the image.
  for (int32_t y = 0; y < rows.height && sink->ok; ++y) {
    rows.fill(rows.source, y, row);
    png_write_row(png, row.data());
  }
  // Skipped after a refusal, when rows are still missing and libpng would raise an error at the
  // end of the image.
  if (sink->ok) png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return sink->ok;
}

// Owns the row buffer, so that it is destroyed normally even if libpng jumps inside Encode. A
// message is set only for the encoder's own failures; when the sink refused, *error is left
// untouched, and the caller has to ask its sink for the reason.
bool EncodeRows(const Rows& rows, Sink* sink, std::string* error) {
  std::vector<png_byte> row(static_cast<size_t>(rows.width) * (rows.alpha ? 4 : 3));
  if (!Encode(sink, rows, row)) {
    if (error != nullptr && sink->ok) *error = "the PNG encoder failed";
    return false;
  }
  return true;
}

}  // namespace

bool EncodePng(const BBitmap& bitmap, std::vector<unsigned char>* out, std::string* error) {
  out->clear();
  if (!bitmap.IsValid() || (bitmap.ColorSpace() != B_RGB32 && bitmap.ColorSpace() != B_CMAP8)) {
    if (error != nullptr) *error = "nothing to write: the bitmap is empty";
    return false;
  }
  Sink sink{AppendToVector, out};
  return EncodeRows({bitmap.PixelWidth(), bitmap.PixelHeight(), false, BitmapRowToRgb, &bitmap}, &sink,
                    error);
}

bool EncodePng(const BBitmap& bitmap, const uint8_t* transparent, std::vector<unsigned char>* out,
               std::string* error) {
  if (transparent == nullptr) return EncodePng(bitmap, out, error);
  out->clear();
  if (!bitmap.IsValid() || (bitmap.ColorSpace() != B_RGB32 && bitmap.ColorSpace() != B_CMAP8)) {
    if (error != nullptr) *error = "nothing to write: the bitmap is empty";
    return false;
  }
  // The bitmap as words with their alpha.
  const size_t width = static_cast<size_t>(bitmap.PixelWidth());
  std::vector<uint32_t> words(width * static_cast<size_t>(bitmap.PixelHeight()));
  // The mask has no padding, so i runs on across rows, while the bitmap's rows are found by
  // BytesPerRow.
  for (size_t y = 0, i = 0; y < static_cast<size_t>(bitmap.PixelHeight()); ++y) {
    const auto* row =
        static_cast<const uint8_t*>(bitmap.Bits()) + y * static_cast<size_t>(bitmap.BytesPerRow());
    for (size_t x = 0; x < width; ++x, ++i) {
      // A masked pixel loses its colour too and becomes 0; an unmasked 0x00336699 becomes
      // 0xff336699.
      words[i] = transparent[i] != 0 ? 0 : 0xff000000u | BitmapPixel(bitmap, row, static_cast<int32_t>(x));
    }
  }
  return EncodePngWords(words.data(), width, bitmap.PixelWidth(), bitmap.PixelHeight(), true, AppendToVector,
                        out, error);
}

bool EncodePngWords(const uint32_t* pixels, size_t rowPixels, int32_t width, int32_t height, bool alpha,
                    PngSinkQF write, void* context, std::string* error) {
  if (width < 1 || height < 1) {
    if (error != nullptr) *error = "nothing to write: the image is empty";
    return false;
  }
  const Words words{pixels, rowPixels, width, alpha};
  Sink sink{write, context};
  // Both words and sink live on this stack frame, which is enough because encoding ends before the
  // call returns.
  return EncodeRows({width, height, alpha, WordRow, &words}, &sink, error);
}

bool WritePng(const BBitmap& bitmap, const char* path, std::string* error) {
  return WritePng(bitmap, nullptr, path, error);
}

bool WritePng(const BBitmap& bitmap, const uint8_t* transparent, const char* path, std::string* error) {
  std::vector<unsigned char> bytes;
  std::string why;
  // The file is written only after the whole image has been encoded in memory, so an encoding
  // failure does not reach path. Either step leaves its reason in why.
  if (!EncodePng(bitmap, transparent, &bytes, &why) ||
      !io::WriteFile(path, bytes.data(), bytes.size(), &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}
