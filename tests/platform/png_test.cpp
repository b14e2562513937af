// SPDX-License-Identifier: MIT
// Writing bitmaps as PNG: read back, the pixels are the bitmap's.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png/png_writer.h"
#include "support/pixels.h"

namespace {

// The file's pixels as R, G, B bytes, row after row; empty on failure.
std::vector<uint8_t> ReadRgbPng(const std::string& path, uint32_t* width, uint32_t* height) {
  // libpng's simplified reader needs a zeroed struct with its version set before the first call.
  // On failure, width and height are left as the caller set them.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  // The size macro uses the format just chosen, so the format has to be set first: 3 x 2 pixels of
  // RGB need 18 bytes.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which the caller's i * 3 indexing relies on.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  *width = image.width;
  *height = image.height;
  return pixels;
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

TEST(Png, Rgb32AndIndexedBitmapsReadBackExactly) {
  // BRect's edges are inclusive, so 0 to 2 by 0 to 1 is 3 x 2 pixels; word 4 lands at x 1, y 1.
  BBitmap rgb(BRect(0, 0, 2, 1), B_RGB32);
  const uint32_t words[] = {0xff010203, 0xff102030, 0xffffffff, 0xff000000, 0xff7f8081, 0xffabcdef};
  for (int i = 0; i < 6; ++i) SetPixel32(rgb, i % 3, i / 3, words[i]);
  BBitmap indexed(BRect(0, 0, 2, 1), B_CMAP8);
  // Index 51 is 1 * 36 + 2 * 6 + 3; at 0x33 a step that gives the expected 0x336699.
  const uint8_t indices[] = {0, 51, 215, 216, 254, 255};
  for (int i = 0; i < 6; ++i) Index8(indexed, i % 3, i / 3) = indices[i];

  struct Case {
    const BBitmap* bitmap;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {&rgb, {words, words + 6}},
      {&indexed, {0xff000000, 0xff336699, 0xffffffff, 0xff060606, 0xfff8f8f8, 0xff000000}},
  };
  const std::string path = TempPath("qf_png_test.png");
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(WritePng(*c.bitmap, path.c_str(), &error)) << error;
    // Starting from zero makes a failed read stop at the size checks, before the empty vector is
    // indexed.
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t> pixels = ReadRgbPng(path, &width, &height);
    ASSERT_EQ(width, 3u);
    ASSERT_EQ(height, 2u);
    for (size_t i = 0; i < 6; ++i) {
      // The file is read as RGB without alpha, so the top byte is put back as 0xff to compare with
      // the expected words.
      const uint32_t got = 0xff000000u | (uint32_t{pixels[i * 3]} << 16) |
                           (uint32_t{pixels[i * 3 + 1]} << 8) | pixels[i * 3 + 2];
      EXPECT_EQ(got, c.expected[i]) << "pixel " << i;
    }
  }
  std::filesystem::remove(path);
}

TEST(Png, SameBitmapSameBytes) {
  BBitmap bitmap(BRect(0, 0, 15, 9), B_RGB32);
  Fill32(bitmap, 0xff336699);
  const std::string first = TempPath("qf_png_a.png");
  const std::string second = TempPath("qf_png_b.png");
  // The error pointer may be null when the caller does not want the reason.
  ASSERT_TRUE(WritePng(bitmap, first.c_str(), nullptr));
  ASSERT_TRUE(WritePng(bitmap, second.c_str(), nullptr));
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(slurp(first), slurp(second));
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

TEST(Png, UnwritablePathSaysWhy) {
  BBitmap bitmap(BRect(0, 0, 1, 1), B_RGB32);
  std::string error;
  EXPECT_FALSE(WritePng(bitmap, "/nonexistent-folder/out.png", &error));
  EXPECT_EQ(error, "the folder /nonexistent-folder does not exist");
}

}  // namespace
