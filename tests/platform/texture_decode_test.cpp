// SPDX-License-Identifier: MIT
// Decoding textures: the other common formats through stb_image, each to
// the exact B_RGB32 pixels, transparency laid over black, the size checked
// from the header first; the background's decoder still takes PNG and JPEG
// only.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/translation/translation_utils.h"

namespace {

std::string Le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// A 2 x 2 uncompressed TGA, 32-bit, top row first: red, green / blue, and
// white at half alpha.
std::string Tga() {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = 2, bytes[14] = 2;
  bytes[16] = 32;
  bytes[17] = 0x28;  // top-left origin, 8 bits of alpha
  const uint32_t bgra[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0x80ffffffu};
  for (const uint32_t p : bgra) bytes += Le(p, 4);  // B, G, R, A in that order
  return bytes;
}

// A 2 x 1 24-bit BMP: its rows from the bottom, padded to four bytes.
std::string Bmp() {
  const std::string row = Le(0x123456, 3) + Le(0xabcdef, 3) + std::string(2, '\0');
  return "BM" + Le(54 + 8, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(2, 4) + Le(1, 4) + Le(1, 2) +
         Le(24, 2) + Le(0, 4) + Le(8, 4) + Le(2835, 4) + Le(2835, 4) + Le(0, 4) + Le(0, 4) + row;
}

std::vector<uint32_t> Pixels(const BBitmap& bitmap) {
  std::vector<uint32_t> out;
  const int w = static_cast<int>(bitmap.Bounds().Width()) + 1,
            h = static_cast<int>(bitmap.Bounds().Height()) + 1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(bitmap.Bits()) +
                                                        y * bitmap.BytesPerRow());
    out.insert(out.end(), row, row + w);
  }
  return out;
}

TEST(DecodeTexture, OtherFormatsGiveTheirExactPixels) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"TGA with alpha", Tga(), {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff808080u}},
      {"BMP", Bmp(), {0xff123456u, 0xffabcdefu}},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::unique_ptr<BBitmap> bitmap(DecodeTexture(c.bytes.data(), c.bytes.size(), 1 << 20, &error));
    ASSERT_NE(bitmap, nullptr) << c.name << ": " << error;
    EXPECT_EQ(Pixels(*bitmap), c.pixels) << c.name;
    // The background's decoder keeps to PNG and JPEG.
    EXPECT_EQ(DecodeImage(c.bytes.data(), c.bytes.size(), 1 << 20, &error), nullptr) << c.name;
    EXPECT_EQ(error, "is neither a JPEG nor a PNG image") << c.name;
  }
}

TEST(DecodeTexture, RefusesWhatItCannotOrMustNotDecode) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t limit;
    std::string error;
  } cases[] = {
      {"past the pixel limit", Tga(), 3, "declares 2 x 2 pixels, more than the limit of 3 pixels"},
      {"no image", "hello, world", 1 << 20,
       "is not an image of a kind read here (PNG, JPEG, TGA, BMP, GIF, PSD, PNM, HDR, PIC)"},
      {"empty", "", 1 << 20, "is empty, not an image"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(DecodeTexture(c.bytes.data(), c.bytes.size(), c.limit, &error), nullptr) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace
