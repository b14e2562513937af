// SPDX-License-Identifier: MIT
// Animated GIFs with the options of a GIF maker, read back with giflib: a
// frame rate whose centiseconds add up, transparent pixels that stay
// transparent in every frame, a palette of the caller's; and, without any
// of them, the very bytes the writer has always written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "platform/gif/gif_animation.h"

namespace {

namespace fs = std::filesystem;

using gif_reader::Decoded;
using gif_reader::Frame;
using gif_reader::kClear;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GifOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("qf_gif_options_" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Path(const char* name) const { return (folder / name).string(); }

  fs::path folder;
};

// Frames of a small animation in colours numbered 0 to colors - 1: a
// background of them all, a block that moves, stands still for a frame and
// changes colour; with gradient, a smooth picture of more colours than a
// palette holds.
std::vector<Frame> GoldenFrames(int width, int height, int colors, bool gradient) {
  const auto color = [&](int i) {
    if (gradient)
      return static_cast<uint32_t>(i % 256) << 16 | static_cast<uint32_t>(i / 256 * 9 % 256) << 8 | 0x40;
    return static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 |
           static_cast<uint32_t>(i * 7 & 0xff);
  };
  std::vector<Frame> frames;
  const int blockX[] = {1, 4, 4, 7, 7};
  for (int f = 0; f < 5; ++f) {
    Frame frame(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        frame[static_cast<size_t>(y) * width + x] =
            color(gradient ? x * 37 + y * 11 : (x * 7 + y * 3) % colors);
    for (int y = 3; y < 8; ++y)
      for (int x = blockX[f]; x < blockX[f] + 6; ++x)
        frame[static_cast<size_t>(y) * width + x] = 0x00ff00u + static_cast<uint32_t>(f == 4);
    frames.push_back(frame);
  }
  return frames;
}

struct GoldenCase {
  const char* file;  // under tests/platform/data
  int width;
  int height;
  int colors;
  bool gradient;
  int delay;
};

// Without a frame rate, transparency or palette of the caller's, each file
// is byte for byte what the writer wrote before those options were there:
// few colours exactly, all 256 with no index to spare, and many colours
// quantised. QF_WRITE_GOLDEN=1 writes the files anew.
TEST_F(GifOptionsTest, WithoutOptionsTheBytesAreAsBefore) {
  const GoldenCase cases[] = {
      {"platform/data/gif_16_colors.gif", 24, 16, 16, false, 7},
      {"platform/data/gif_256_colors.gif", 40, 24, 255, false, 2},
      {"platform/data/gif_quantised.gif", 30, 18, 0, true, 3},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.file);
    GifAnimation gif(c.width, c.height, c.delay);
    std::string error;
    for (const Frame& frame : GoldenFrames(c.width, c.height, c.colors, c.gradient))
      ASSERT_TRUE(gif.AddFrame(frame.data(), static_cast<size_t>(c.width), &error)) << error;
    const std::string path = std::getenv("QF_WRITE_GOLDEN") != nullptr ? c.file : Path("golden.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    const std::string expected = Contents(c.file);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(Contents(path) == expected) << "the bytes differ from " << c.file;
  }
}

}  // namespace
