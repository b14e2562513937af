// SPDX-License-Identifier: MIT
// Decoding images: PNG of every colour type to B_RGB32, the kind told by the
// first bytes, and a size checked from the header before anything is
// decoded.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_decoder.h"
#include "platform/png/png_decoder.h"
#include "platform/png/png_writer.h"
#include "platform/translation/translation_utils.h"
#include "support/pixels.h"

namespace {

// Feeds the decoders images built in memory or read from fixture files, and compares the resulting
// pixels or the exact error text. MakePng and this reader supply the bytes, and Pixels flattens a
// bitmap so that whole images compare as vectors. A file that cannot be opened yields an empty
// vector here, so the tests assert the size before they index into the bytes. Fixture paths are
// relative, so the tests depend on the working directory.
std::vector<unsigned char> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A PNG of the given libpng format from 8-bit samples (or 16-bit ones, big
// endian, for the 16-bit formats), through libpng's simplified writer.
std::vector<unsigned char> MakePng(uint32_t format, uint32_t width, uint32_t height,
                                   const std::vector<unsigned char>& samples,
                                   const png_color* colormap = nullptr, int entries = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.format = format;
  image.width = width;
  image.height = height;
  image.colormap_entries = static_cast<png_uint_32>(entries);
  std::vector<unsigned char> map;
  // The map is four bytes an entry in the order red, green, blue, alpha, which fits
  // PNG_FORMAT_RGBA_COLORMAP. Byte 3 is therefore entry 0's alpha, and a map needs at least one
  // entry.
  if (colormap != nullptr) {
    for (int i = 0; i < entries; ++i)
      map.insert(map.end(), {colormap[i].red, colormap[i].green, colormap[i].blue, 255});
    map[3] = 0;  // entry 0 transparent
  }
  // The first call has no buffer and only reports the size needed; the second writes into a buffer
  // of that size. A row stride of 0 tells libpng that the rows are packed without padding.
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map.empty() ? nullptr : map.data());
  std::vector<unsigned char> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0,
                            map.empty() ? nullptr : map.data());
  out.resize(size);
  return out;
}

std::vector<uint32_t> Pixels(const BBitmap& bitmap) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < bitmap.PixelHeight(); ++y)
    for (int x = 0; x < bitmap.PixelWidth(); ++x) pixels.push_back(Pixel32(bitmap, x, y));
  return pixels;
}

struct PngCase {
  const char* name;
  std::vector<unsigned char> png;
  std::vector<uint32_t> expected;  // 0xAARRGGBB, row by row
};

TEST(DecodePng, EveryColourTypeBecomesOpaqueRgb32) {
  // Entry 0 is dark grey, but MakePng makes it transparent, so laid over black it must come out as
  // 0xff000000 and not 0xff090909.
  const png_color map[] = {{9, 9, 9}, {255, 0, 0}, {0, 0, 255}};
  const PngCase cases[] = {
      {"grey", MakePng(PNG_FORMAT_GRAY, 2, 1, {0, 200}), {0xff000000, 0xffc8c8c8}},
      // Alpha is laid over black.
      {"grey and alpha", MakePng(PNG_FORMAT_GA, 2, 1, {200, 255, 200, 0}), {0xffc8c8c8, 0xff000000}},
      {"rgb", MakePng(PNG_FORMAT_RGB, 2, 1, {1, 2, 3, 250, 251, 252}), {0xff010203, 0xfffafbfc}},
      {"rgba", MakePng(PNG_FORMAT_RGBA, 2, 1, {10, 20, 30, 255, 10, 20, 30, 0}), {0xff0a141e, 0xff000000}},
      {"palette with a transparent entry",
       MakePng(PNG_FORMAT_RGBA_COLORMAP, 3, 1, {0, 1, 2}, map, 3),
       {0xff000000, 0xffff0000, 0xff0000ff}},
  };
  for (const PngCase& c : cases) {
    ASSERT_FALSE(c.png.empty()) << c.name;
    std::string error;
    // The decoder hands over ownership of the bitmap, so it goes straight into a unique_ptr.
    const std::unique_ptr<BBitmap> bitmap(DecodePng(c.png.data(), c.png.size(), 1 << 20, &error));
    ASSERT_NE(bitmap, nullptr) << c.name << ": " << error;
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
    EXPECT_EQ(Pixels(*bitmap), c.expected) << c.name;
  }
}

// What the writer writes, the decoder reads back: the viewer's screenshots
// can be backgrounds.
TEST(DecodePng, ReadsBackWhatTheWriterWrote) {
  // BRect edges are inclusive: 0 to 4 by 0 to 2 is 5 x 3, the 15 pixels filled below.
  BBitmap bitmap(BRect(0, 0, 4, 2), B_RGB32);
  // Each pixel gets its own colour, so a swapped row, column or channel shows. The largest, 14 *
  // 0x110d07 = 0xeeb662, stays within 24 bits and leaves the alpha at 0xff.
  for (int i = 0; i < 15; ++i) SetPixel32(bitmap, i % 5, i / 5, 0xff000000u | (i * 0x110d07u));
  std::vector<unsigned char> png;
  std::string error;
  ASSERT_TRUE(EncodePng(bitmap, &png, &error)) << error;
  const std::unique_ptr<BBitmap> back(DecodeImage(png.data(), png.size(), 1 << 20, &error));
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(Pixels(*back), Pixels(bitmap));
}

// The size comes from the header: a small file that declares a huge image
// is refused before a pixel is allocated.
TEST(DecodeImage, RefusesWhatItCannotOrMustNotDecode) {
  std::vector<unsigned char> jpeg = Slurp("platform/data/grey_8x8.jpeg");
  ASSERT_FALSE(jpeg.empty());
  std::vector<unsigned char> huge = jpeg;
  // Finds the frame header, baseline (0xC0) or progressive (0xC2). After the two marker bytes come
  // two of length and one of precision, then height at i + 5 and width at i + 7, both big endian.
  // 0x4000 is 16384, and 16384 x 16384 = 268435456 pixels, four times the limit of 1 << 26.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
      huge[i + 5] = 0x40, huge[i + 6] = 0x00, huge[i + 7] = 0x40, huge[i + 8] = 0x00;  // 16384 x 16384
      break;
    }
  }
  // A good JPEG cut short, with bytes between two markers, with its
  // entropy-coded data scrambled, and cut before its size.
  const std::vector<unsigned char> good = Slurp("platform/data/gradient_37x23.jpeg");
  ASSERT_GT(good.size(), 200u);
  const std::vector<unsigned char> cutJpeg(good.begin(), good.end() - 100);
  // The length at bytes 4 and 5 counts itself but not the marker before it, so the next marker
  // starts at 4 + length; a length of 16 gives 20.
  const size_t second = 4 + ((size_t{good[4]} << 8) | good[5]);  // after the APP0 segment
  ASSERT_EQ(good[second], 0xFF);
  std::vector<unsigned char> extraneous = good;
  extraneous.insert(extraneous.begin() + static_cast<std::ptrdiff_t>(second), {0x12, 0x34});
  std::vector<unsigned char> scrambled = good;
  size_t scan = 0;
  // Start of scan: its header length also counts itself, so i + 2 + length is the first
  // entropy-coded byte. A scan of 0 doubles as "not found yet" and stops the loop at the first
  // match.
  for (size_t i = 0; i + 3 < good.size() && scan == 0; ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xDA) scan = i + 2 + ((size_t{good[i + 2]} << 8) | good[i + 3]);
  ASSERT_GT(scan, 0u);
  // XOR with a non-zero value changes every byte in the range, while the headers stay intact, so
  // the failure arises in the coded data.
  for (size_t i = scan + 5; i < scan + 40; ++i) scrambled[i] ^= 0x5a;
  const std::vector<unsigned char> headless(good.begin(), good.begin() + 20);
  // 300 x 200 is 60000 samples of one byte each. The table refuses it at a limit of 59999, and the
  // last check accepts it at 60000, so the limit itself is allowed.
  const std::vector<unsigned char> png =
      MakePng(PNG_FORMAT_GRAY, 300, 200, std::vector<unsigned char>(60000));
  const std::vector<unsigned char> cut(png.begin(),
                                       png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  const std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o'};
  struct Refusal {
    const char* name;
    // Points at the vectors above, which must outlive the table.
    const std::vector<unsigned char>* bytes;
    int64_t limit;
    std::string error;
  };
  const std::vector<unsigned char> none;
  const Refusal cases[] = {
      {"JPEG over the limit", &huge, 1 << 26,
       "declares 16384 x 16384 pixels, more than the limit of 67108864 pixels"},
      {"PNG over the limit", &png, 59999, "declares 300 x 200 pixels, more than the limit of 59999 pixels"},
      {"cut PNG", &cut, 1 << 20, "the PNG image is damaged: the file ends inside the image"},
      {"cut JPEG", &cutJpeg, 1 << 20, "the JPEG image is damaged: the file ends inside the image"},
      {"JPEG with extraneous bytes", &extraneous, 1 << 20,
       "the JPEG image is damaged: 2 extraneous bytes before marker 0xdb"},
      {"scrambled JPEG", &scrambled, 1 << 20, "the JPEG image is damaged: bad Huffman code"},
      {"JPEG cut before its size", &headless, 1 << 20,
       "the JPEG image is damaged: the file ends before the image's size"},
      {"text", &text, 1 << 20, "is neither a JPEG nor a PNG image"},
      {"nothing", &none, 1 << 20, "is empty, not an image"},
  };
  for (const Refusal& c : cases) {
    // Declared afresh for each case, so a message left by the one before cannot satisfy the
    // comparison.
    std::string error;
    EXPECT_EQ(DecodeImage(c.bytes->data(), c.bytes->size(), c.limit, &error), nullptr) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string error;
  const std::unique_ptr<BBitmap> within(DecodeImage(png.data(), png.size(), 60000, &error));
  EXPECT_NE(within, nullptr) << error;
}

// A warning that leaves the picture whole (here an unknown JFIF revision)
// gives the very pixels the image has without it.
TEST(DecodeImage, HarmlessJpegWarningGivesTheSamePixels) {
  std::vector<unsigned char> bytes = Slurp("platform/data/gradient_37x23.jpeg");
  ASSERT_GT(bytes.size(), 12u);
  // Confirms the layout the edit below relies on: start marker, APP0 marker and length take six
  // bytes, then the identifier with its NUL fills 6 to 10, and the revision starts at 11. The
  // explicit 5 keeps the NUL in the string.
  ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
  std::string error;
  const std::unique_ptr<BBitmap> good(DecodeImage(bytes.data(), bytes.size(), 1 << 20, &error));
  ASSERT_NE(good, nullptr) << error;
  bytes[11] = 2;  // revision 2.01
  const std::unique_ptr<BBitmap> odd(DecodeImage(bytes.data(), bytes.size(), 1 << 20, &error));
  ASSERT_NE(odd, nullptr) << error;
  EXPECT_EQ(Pixels(*odd), Pixels(*good));
}

TEST(ReadImageFile, SaysWhyAFileCannotBeHad) {
  std::string error;
  // This device never ends, so it has to be turned away by its type, not by reading until the byte
  // limit.
  EXPECT_EQ(ReadImageFile("/dev/zero", 1 << 20, 1 << 20, &error), nullptr);
  EXPECT_EQ(error, "is a character device, not a regular file");
  EXPECT_EQ(ReadImageFile("platform/data/grey_8x8.jpeg", 10, 1 << 20, &error), nullptr);
  // Only the start and the limit are checked, so the fixture's own size is not fixed here. rfind
  // from position 0 can match only at the very beginning.
  EXPECT_EQ(error.rfind("is ", 0), 0u);
  EXPECT_NE(error.find("more than the limit of 10 bytes"), std::string::npos) << error;
}

}  // namespace
