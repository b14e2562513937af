// SPDX-License-Identifier: MIT
// Animated GIFs, read back with giflib: the frames, their size and pace and
// the endless loop; exact pixels when the colours fit one palette, a close
// and steady likeness when they do not; failures that say why and leave an
// existing file alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "io/interrupt.h"
#include "kit/bitmap.h"
#include "platform/gif/gif_animation.h"
#include "support/nearest_color.h"
#include "support/pixels.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// How far a colour may move when the frames hold more than 256: per
// channel, at worst and on average over all pixels.
constexpr int kWorstChannelError = 20;
constexpr double kMeanChannelError = 3.5;

using Frame = std::vector<uint32_t>;  // 0x00RRGGBB, row after row

using gif_reader::Decode;
using gif_reader::Decoded;

// Adds frames given without padding as rows with three words more and
// garbage in the top byte, as the writer must take them.
void AddFrames(GifAnimationQF& gif, int width, const std::vector<Frame>& frames) {
  const size_t stride = static_cast<size_t>(width) + 3;
  for (const Frame& frame : frames) {
    const size_t height = frame.size() / width;
    std::vector<uint32_t> padded(stride * height, 0xdeadbeef);
    for (size_t y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) padded[y * stride + x] = 0xff000000u | frame[y * width + x];
    std::string error;
    ASSERT_TRUE(gif.AddFrame(padded.data(), stride, &error)) << error;
  }
}

// n distinct colours (their red is their number).
uint32_t Color(int i) {
  return static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 |
         static_cast<uint32_t>(i * 7 & 0xff);
}

// A background that holds each of the n colours, with a block that moves,
// stands still for a frame, changes colour, and one pixel that changes
// alone.
std::vector<Frame> PatternFrames(int width, int height, int n) {
  Frame background(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) background[y * width + x] = Color((x * 7 + y * 3) % n);
  std::vector<Frame> frames;
  const int blockX[] = {2, 5, 9, 9, 9, 9};
  const int blockColor[] = {0, 1 % n, 2 % n, 2 % n, 3 % n, 3 % n};
  for (int f = 0; f < 6; ++f) {
    Frame frame = background;
    for (int y = 4; y < 10; ++y)
      for (int x = blockX[f]; x < blockX[f] + 8; ++x) frame[y * width + x] = Color(blockColor[f]);
    const int corner = (height - 1) * width + width - 1;
    if (f == 5) frame[corner] = Color((((width - 1) * 7 + (height - 1) * 3) + 1) % n);
    frames.push_back(frame);
  }
  return frames;
}

class GifTest : public TempFolderTest {
 protected:
  GifTest() : TempFolderTest("qf_gif_") {}
};

struct ExactCase {
  const char* name;
  int colors;
};

// Up to 256 colours, every frame reads back exactly, the first one too;
// 255 leave an index for transparency, 256 do not.
TEST_F(GifTest, FramesOfAtMost256ColorsReadBackExactly) {
  const ExactCase cases[] = {
      {"two", 2}, {"three", 3}, {"four", 4}, {"two hundred and fifty-five", 255}, {"all 256", 256}};
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Frame> frames = PatternFrames(kWidth, kHeight, c.colors);
    GifAnimationQF gif(kWidth, kHeight, 7);
    AddFrames(gif, kWidth, frames);
    std::string error;
    const std::string path = Path("exact.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(Decode(path, &decoded));
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_EQ(decoded.height, kHeight);
    EXPECT_TRUE(decoded.loopsForever);
    EXPECT_TRUE(decoded.drawnOverThePrevious);
    EXPECT_EQ(decoded.delays, std::vector<int>(frames.size(), 7));
    ASSERT_EQ(decoded.frames.size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(decoded.frames[f], frames[f]) << "frame " << f;
  }
}

// A bitmap of the kit goes in as its words; one of another size or kind is
// refused.
TEST_F(GifTest, TakesBitmapsOfItsOwnSizeAndKind) {
  BBitmap bitmap(BRect(0, 0, 4, 2), B_RGB32);
  for (int i = 0; i < 15; ++i) SetPixel32(bitmap, i % 5, i / 5, 0xff000000u | Color(i * 17));
  GifAnimationQF gif(5, 3, 4);
  std::string error;
  ASSERT_TRUE(gif.AddFrame(bitmap, &error)) << error;
  BBitmap wide(BRect(0, 0, 5, 2), B_RGB32);
  BBitmap indexed(BRect(0, 0, 4, 2), B_CMAP8);
  EXPECT_FALSE(gif.AddFrame(wide, &error));
  EXPECT_EQ(error, "the frame is not a 5 x 3 32-bit bitmap");
  EXPECT_FALSE(gif.AddFrame(indexed, &error));
  EXPECT_EQ(gif.FrameCount(), 1);
  const std::string path = Path("bitmap.gif");
  ASSERT_TRUE(gif.Write(path, &error)) << error;
  Decoded decoded;
  ASSERT_TRUE(Decode(path, &decoded));
  ASSERT_EQ(decoded.frames.size(), 1u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(decoded.frames[0][i], Color(i * 17)) << "pixel " << i;
}

// Thousands of colours: each pixel shows the colour of the file's map
// nearest to its own, the map is close to the frames, and what does not
// change between frames does not change in the file either.
TEST_F(GifTest, ManyColorsComeCloseAndStandStill) {
  constexpr int kWidth = 96;
  constexpr int kHeight = 64;
  Frame background(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      background[y * kWidth + x] = static_cast<uint32_t>(x * 255 / (kWidth - 1)) << 16 |
                                   static_cast<uint32_t>(y * 255 / (kHeight - 1)) << 8 |
                                   static_cast<uint32_t>(128 + (x - y) / 2);
  std::vector<Frame> frames;
  for (int f = 0; f < 5; ++f) {
    Frame frame = background;
    for (int y = 20; y < 36; ++y)
      for (int x = 10 + 12 * f; x < 26 + 12 * f; ++x) frame[y * kWidth + x] = 0xff2010;
    frames.push_back(frame);
  }
  GifAnimationQF gif(kWidth, kHeight, 3);
  AddFrames(gif, kWidth, frames);
  std::string error;
  const std::string path = Path("many.gif");
  ASSERT_TRUE(gif.Write(path, &error)) << error;
  Decoded decoded;
  ASSERT_TRUE(Decode(path, &decoded));
  ASSERT_EQ(decoded.frames.size(), frames.size());
  int worst = 0;
  long total = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    for (size_t i = 0; i < frames[f].size(); ++i) {
      for (int shift = 0; shift <= 16; shift += 8) {
        const int error = std::abs(static_cast<int>(frames[f][i] >> shift & 0xff) -
                                   static_cast<int>(decoded.frames[f][i] >> shift & 0xff));
        worst = std::max(worst, error);
        total += error;
      }
      ASSERT_EQ(decoded.frames[f][i], Nearest(decoded.colorMap, frames[f][i]))
          << "frame " << f << " pixel " << i;
      if (f > 0 && frames[f][i] == frames[f - 1][i]) {
        ASSERT_EQ(decoded.frames[f][i], decoded.frames[f - 1][i]) << "frame " << f << " pixel " << i;
      }
    }
  }
  EXPECT_LE(worst, kWorstChannelError);
  EXPECT_LE(static_cast<double>(total) / (3.0 * kWidth * kHeight * frames.size()), kMeanChannelError);
}

// Each frame after the first stores the smallest rectangle that changed:
// the block where it was and where it went, one pixel when nothing did
// (here with a transparent index to spare and without), the one pixel that
// changed alone.
TEST_F(GifTest, FramesStoreOnlyWhatChanged) {
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  const std::vector<std::vector<int>> expected = {{0, 0, 40, 30}, {2, 4, 11, 6}, {5, 4, 12, 6},
                                                  {0, 0, 1, 1},   {9, 4, 8, 6},  {39, 29, 1, 1}};
  for (const int colors : {16, 256}) {
    SCOPED_TRACE(colors);
    GifAnimationQF gif(kWidth, kHeight, 2);
    AddFrames(gif, kWidth, PatternFrames(kWidth, kHeight, colors));
    std::string error;
    const std::string path = Path("changes.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(Decode(path, &decoded));
    EXPECT_EQ(decoded.rectangles, expected);
  }
}

// What may be held is a limit of its own: the frame that would pass it is
// refused, and the frames before it are kept.
TEST_F(GifTest, FramesPastTheMemoryLimitAreRefused) {
  const std::vector<Frame> frames = PatternFrames(40, 30, 16);
  // The first frame and the second's change (11 x 6), and not the third's.
  GifAnimationQF gif(40, 30, 2, (40 * 30 + 11 * 6 + 12 * 6 - 1) * sizeof(uint32_t));
  std::string error;
  ASSERT_TRUE(gif.AddFrame(frames[0].data(), 40, &error)) << error;
  ASSERT_TRUE(gif.AddFrame(frames[1].data(), 40, &error)) << error;
  EXPECT_FALSE(gif.AddFrame(frames[2].data(), 40, &error));
  EXPECT_EQ(error, "the frames need more than 5348 bytes of memory");
  EXPECT_EQ(gif.FrameCount(), 2);
  EXPECT_TRUE(gif.Write(Path("kept.gif"), &error)) << error;
}

struct FailureCase {
  const char* name;
  int width;
  int frames;
  std::string path;  // relative to the test's folder, unless absolute
  std::string error;
  bool interrupt = false;  // the program has been asked to quit
};

// Each failure says why and leaves nothing behind.
TEST_F(GifTest, FailuresSayWhy) {
  const FailureCase cases[] = {
      {"a folder that does not exist", 4, 1, "/nonexistent-folder/out.gif",
       "the folder /nonexistent-folder does not exist"},
      {"a folder as the target", 4, 1, ".", "is a folder, not a regular file"},
      {"no frames", 4, 0, "none.gif", "no frames to write"},
      {"an interrupt", 4, 2, "stopped.gif", "interrupted", true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifAnimationQF gif(c.width, 3, 1);
    AddFrames(gif, c.width, std::vector<Frame>(c.frames, Frame(c.width * 3, 0x123456)));
    std::string error;
    const std::string path = c.path[0] == '/' ? c.path : (folder_ / c.path).string();
    if (c.interrupt) io::RequestInterrupt();
    EXPECT_FALSE(gif.Write(path, &error));
    io::ClearInterrupt();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Entries(), 0u);
  }
}

TEST_F(GifTest, SizesAGifCannotHoldAreRefused) {
  const int sizes[][2] = {{0, 10}, {10, 0}, {-3, 4}, {65536, 1}};
  const uint32_t pixel = 0;
  for (const auto& size : sizes) {
    GifAnimationQF gif(size[0], size[1], 1);
    std::string error;
    EXPECT_FALSE(gif.AddFrame(&pixel, 65536, &error)) << size[0] << " x " << size[1];
    EXPECT_EQ(error, "a GIF cannot be " + std::to_string(size[0]) + " x " + std::to_string(size[1]) +
                         " pixels: each side is 1 to 65535");
  }
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A write that fails midway (the file-size limit, as a full disk would)
// gives the system's reason and keeps the file it would have replaced.
TEST_F(GifTest, WriteThatFailsMidwayKeepsTheOldFile) {
  const fs::path target = folder_ / "old.gif";
  std::ofstream(target) << "old contents";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Noise of 64 colours, which fit a palette (libimagequant runs threads,
    // which a forked child has not got): some 30 KB of file.
    constexpr int kSide = 200;
    GifAnimationQF gif(kSide, kSide, 1);
    Frame noise(kSide * kSide);
    uint32_t state = 1;
    for (uint32_t& pixel : noise) pixel = (state = state * 1103515245u + 12345u) >> 8 & 0x030303;
    std::string error;
    const bool added = gif.AddFrame(noise.data(), kSide, &error);
    const bool wrote = gif.Write(target.string(), &error);
    _exit(added && !wrote && error == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with EFBIG";
  EXPECT_EQ(Contents(target), "old contents");
  EXPECT_EQ(Entries(), 1u);
}

// Memory that runs out while a frame is held is a message, not an abort,
// and leaves the frames before as they were. In a child whose address space
// is cut to a little more than it uses.
TEST_F(GifTest, RunningOutOfMemoryIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
#endif
#endif
  constexpr int kSide = 2048;  // 16 MiB a frame
  const Frame frame(kSide * kSide, 0x102030);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ifstream status("/proc/self/status");
    std::string line;
    long kib = 0;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) kib = std::atol(line.c_str() + 7);
    const rlimit limit{static_cast<rlim_t>(kib + 8192) * 1024, static_cast<rlim_t>(kib + 8192) * 1024};
    setrlimit(RLIMIT_AS, &limit);
    GifAnimationQF gif(kSide, kSide, 1);
    std::string error;
    const bool added = gif.AddFrame(frame.data(), kSide, &error);
    _exit(!added && error == "out of memory for the frames" && gif.FrameCount() == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the frame was not refused with a message";
}

}  // namespace
