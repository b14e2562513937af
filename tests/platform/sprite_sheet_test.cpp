// SPDX-License-Identifier: MIT
// Sprite sheets and transparent PNGs, read back with libpng: each frame in
// its cell, the unused cells and transparent pixels clear, every other
// pixel exact; the JSON of the frames as sprite tools read it; both files
// or neither.
#include "platform/png/sprite_sheet.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "platform/png/png_writer.h"
#include "support/pixels.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Frame = std::vector<uint32_t>;

// A PNG as 0xAARRGGBB words, and whether the file has an alpha channel.
struct Png {
  uint32_t width = 0;
  uint32_t height = 0;
  bool alpha = false;
  Frame pixels;
};

bool ReadPng(const std::string& path, Png* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  out->alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  out->width = image.width;
  out->height = image.height;
  out->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  return png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SpriteSheetTest : public TempFolderTest {
 protected:
  SpriteSheetTest() : TempFolderTest("qf_sheet_") {}
};

// Frame f's pixel i, distinct for every frame and pixel.
uint32_t FramePixel(int f, size_t i) {
  return (static_cast<uint32_t>(f) * 0x3b1f07u + static_cast<uint32_t>(i) * 0x010305u) & 0xffffffu;
}

struct SheetCase {
  const char* name;
  int columns;
  int rows;
  int frames;
  bool transparency;  // pixel 0 and the last of every frame
  bool alpha;         // the file's
};

// Frames fill the cells row after row; an unused cell and a transparent
// pixel have alpha 0; the JSON gives each frame's rectangle and duration,
// which add up to the loop's length, and the image beside it.
TEST_F(SpriteSheetTest, FramesFillTheirCells) {
  const SheetCase cases[] = {
      {"every cell, opaque: RGB", 3, 2, 6, false, false},
      {"cells to spare: RGBA", 4, 2, 5, false, true},
      {"transparency: RGBA", 2, 2, 4, true, true},
      {"one cell", 1, 1, 1, false, false},
      {"one row", 7, 1, 7, true, true},
  };
  constexpr int kWidth = 5;
  constexpr int kHeight = 3;
  const FrameRateQF rate{30, 1};
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteSheetQF sheet(kWidth, kHeight, c.columns, c.rows, rate);
    std::string error;
    for (int f = 0; f < c.frames; ++f) {
      // Rows a word longer than the frame, garbage in the top byte.
      Frame pixels((kWidth + 1) * kHeight);
      std::vector<uint8_t> mask(kWidth * kHeight, 0);
      for (size_t i = 0; i < mask.size(); ++i)
        pixels[i / kWidth * (kWidth + 1) + i % kWidth] = 0x7f000000u | FramePixel(f, i);
      mask.front() = mask.back() = c.transparency ? 1 : 0;
      ASSERT_TRUE(sheet.AddFrame(pixels.data(), kWidth + 1, mask.data(), &error)) << error;
    }
    const std::string png = Path("turn table.png");
    ASSERT_TRUE(sheet.Write(png, SpriteSheetQF::JsonPathFor(png), &error)) << error;
    Png read;
    ASSERT_TRUE(ReadPng(png, &read));
    EXPECT_EQ(read.width, static_cast<uint32_t>(kWidth * c.columns));
    EXPECT_EQ(read.height, static_cast<uint32_t>(kHeight * c.rows));
    EXPECT_EQ(read.alpha, c.alpha);
    for (int cell = 0; cell < c.columns * c.rows; ++cell) {
      for (size_t i = 0; i < kWidth * kHeight; ++i) {
        const size_t x = static_cast<size_t>(cell % c.columns * kWidth) + i % kWidth;
        const size_t y = static_cast<size_t>(cell / c.columns * kHeight) + i / kWidth;
        const bool clear = cell >= c.frames || (c.transparency && (i == 0 || i == kWidth * kHeight - 1));
        const uint32_t expected = clear ? 0 : 0xff000000u | FramePixel(cell, i);
        ASSERT_EQ(read.pixels[y * read.width + x], expected) << "cell " << cell << " pixel " << i;
      }
    }

    const nlohmann::json json = nlohmann::json::parse(Contents(Path("turn table.json")));
    ASSERT_EQ(json["frames"].size(), static_cast<size_t>(c.frames));
    int total = 0;
    for (int f = 0; f < c.frames; ++f) {
      const nlohmann::json& frame = json["frames"][static_cast<size_t>(f)];
      std::string number = std::to_string(f);
      if (c.frames > 10) number.insert(0, 2 - number.size(), '0');
      EXPECT_EQ(frame["filename"], "turn table_" + number);
      EXPECT_EQ(
          frame["frame"],
          (nlohmann::json{
              {"x", f % c.columns * kWidth}, {"y", f / c.columns * kHeight}, {"w", kWidth}, {"h", kHeight}}));
      EXPECT_EQ(frame["sourceSize"], (nlohmann::json{{"w", kWidth}, {"h", kHeight}}));
      EXPECT_EQ(frame["rotated"], false);
      EXPECT_EQ(frame["trimmed"], false);
      total += frame["duration"].get<int>();
    }
    EXPECT_EQ(json["frames"][0]["duration"], 33);
    EXPECT_EQ(total, rate.Start(c.frames, 1000));
    EXPECT_EQ(json["meta"]["image"], "turn table.png");
    EXPECT_EQ(json["meta"]["format"], "RGBA8888");
    EXPECT_EQ(json["meta"]["size"], (nlohmann::json{{"w", kWidth * c.columns}, {"h", kHeight * c.rows}}));
  }
}

// The JSON names the image by its path from its own folder, and its
// frames by the image's name.
TEST_F(SpriteSheetTest, TheJsonFindsTheImage) {
  fs::create_directories(folder_ / "images");
  fs::create_directories(folder_ / "lists");
  SpriteSheetQF sheet(2, 2, 12, 1, {10, 1});
  std::string error;
  const Frame pixels(4, 0x102030);
  for (int f = 0; f < 11; ++f) ASSERT_TRUE(sheet.AddFrame(pixels.data(), 2, nullptr, &error)) << error;
  ASSERT_TRUE(sheet.Write(Path("images/knot.png"), Path("lists/knot frames.json"), &error)) << error;
  const nlohmann::json json = nlohmann::json::parse(Contents(Path("lists/knot frames.json")));
  EXPECT_EQ(json["meta"]["image"], "../images/knot.png");
  EXPECT_EQ(json["frames"][0]["filename"], "knot_00");
  EXPECT_EQ(json["frames"][10]["filename"], "knot_10");
  EXPECT_EQ(json["frames"][10]["duration"], 100);
}

struct FailureCase {
  const char* name;
  std::string png;  // in the test's folder unless absolute
  std::string json;
  std::string error;
};

// A sheet whose PNG or JSON cannot be written writes neither, and says
// which and why.
TEST_F(SpriteSheetTest, BothFilesOrNeither) {
  fs::create_directories(folder_ / "a folder.json");
  const FailureCase cases[] = {
      {"the PNG's folder is missing", "/nonexistent-folder/s.png", "s.json",
       "/nonexistent-folder/s.png: the folder /nonexistent-folder does not exist"},
      {"the JSON is a folder", "s.png", "a folder.json", "a folder.json: is a folder, not a regular file"},
      {"standard output", "-", "s.json",
       "a sprite sheet and its frame list are two files: give each a name, not -"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteSheetQF sheet(2, 2, 2, 1, {10, 1});
    std::string error;
    const Frame pixels(4, 0x405060);
    ASSERT_TRUE(sheet.AddFrame(pixels.data(), 2, nullptr, &error)) << error;
    const std::string png = c.png[0] == '/' || c.png == "-" ? c.png : Path(c.png);
    const std::string json = Path(c.json);
    EXPECT_FALSE(sheet.Write(png, json, &error));
    EXPECT_EQ(error, c.png[0] == '/' || c.png == "-" ? c.error : folder_.string() + "/" + c.error);
    EXPECT_EQ(Entries(), 1u);  // the folder alone
  }
}

TEST_F(SpriteSheetTest, SheetsThatCannotBeAreRefused) {
  const Frame pixels(4, 0);
  std::string error;
  SpriteSheetQF full(2, 2, 2, 1, {10, 1});
  ASSERT_TRUE(full.AddFrame(pixels.data(), 2, nullptr, &error)) << error;
  ASSERT_TRUE(full.AddFrame(pixels.data(), 2, nullptr, &error)) << error;
  EXPECT_FALSE(full.AddFrame(pixels.data(), 2, nullptr, &error));
  EXPECT_EQ(error, "the sheet's 2 x 1 cells are full");
  EXPECT_EQ(full.FrameCount(), 2);

  SpriteSheetQF huge(4000, 4000, 20, 1, {10, 1});
  EXPECT_FALSE(huge.AddFrame(pixels.data(), 4000, nullptr, &error));
  EXPECT_EQ(error, "a sheet of 20 x 1 frames of 4000 x 4000 pixels needs more than 1024 MiB");
  SpriteSheetQF none(2, 2, 0, 3, {10, 1});
  EXPECT_FALSE(none.AddFrame(pixels.data(), 2, nullptr, &error));
  EXPECT_EQ(error, "a sprite sheet needs cells and frames of at least one pixel");
  SpriteSheetQF empty(2, 2, 1, 1, {10, 1});
  EXPECT_FALSE(empty.Write(Path("e.png"), Path("e.json"), &error));
  EXPECT_EQ(error, "no frames to write");
}

TEST(SpriteSheetJson, GoesBesideTheImage) {
  EXPECT_EQ(SpriteSheetQF::JsonPathFor("tt.png"), "tt.json");
  EXPECT_EQ(SpriteSheetQF::JsonPathFor("out.d/sheet"), "out.d/sheet.json");
  EXPECT_EQ(SpriteSheetQF::JsonPathFor("a.b/.png"), "a.b/.png.json");
  EXPECT_EQ(SpriteSheetQF::JsonPathFor("x.tar.png"), "x.tar.json");
}

// One frame with its transparency as an RGBA PNG: alpha 0 where the mask
// says, each other pixel exact; without a mask, the RGB file as always.
TEST(TransparentPng, MaskedPixelsAreClear) {
  BBitmap bitmap(BRect(0, 0, 3, 2), B_RGB32);
  std::vector<uint8_t> mask(12, 0);
  for (int i = 0; i < 12; ++i)
    SetPixel32(bitmap, i % 4, i / 4, 0x55000000u | FramePixel(1, static_cast<size_t>(i)));
  mask[0] = mask[5] = mask[11] = 1;
  const std::string path =
      (fs::temp_directory_path() / ("qf_rgba_" + std::to_string(getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(WritePng(bitmap, mask.data(), path.c_str(), &error)) << error;
  Png read;
  ASSERT_TRUE(ReadPng(path, &read));
  EXPECT_TRUE(read.alpha);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(read.pixels[i], mask[i] != 0 ? 0 : 0xff000000u | FramePixel(1, i)) << "pixel " << i;
  std::vector<unsigned char> plain;
  std::vector<unsigned char> unmasked;
  ASSERT_TRUE(EncodePng(bitmap, &plain, &error));
  ASSERT_TRUE(EncodePng(bitmap, nullptr, &unmasked, &error));
  EXPECT_EQ(plain, unmasked);
  fs::remove(path);
}

}  // namespace
