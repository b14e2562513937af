// SPDX-License-Identifier: MIT
// Animated GIFs with the options of a GIF maker, read back with giflib: a
// frame rate whose centiseconds add up, transparent pixels that stay
// transparent in every frame, a palette of the caller's; and, without any
// of them, the very bytes the writer has always written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gif_reader.h"
#include "platform/gif/gif_animation.h"
#include "support/nearest_color.h"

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
    folder_ = fs::temp_directory_path() / ("qf_gif_options_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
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
    const std::vector<Frame> frames = GoldenFrames(c.width, c.height, c.colors, c.gradient);
    GifAnimationQF gif(c.width, c.height, c.delay);
    std::string error;
    for (const Frame& frame : frames)
      ASSERT_TRUE(gif.AddFrame(frame.data(), static_cast<size_t>(c.width), &error)) << error;
    const std::string path = std::getenv("QF_WRITE_GOLDEN") != nullptr ? c.file : Path("golden.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    const std::string expected = Contents(c.file);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(Contents(path) == expected) << "the bytes differ from " << c.file;

    // The same delay as a rate, and masks that mark nothing.
    GifOptionsQF options;
    options.rate = {100, c.delay};
    GifAnimationQF paced(c.width, c.height, options);
    const std::vector<uint8_t> none(frames[0].size(), 0);
    for (const Frame& frame : frames)
      ASSERT_TRUE(paced.AddFrame(frame.data(), static_cast<size_t>(c.width), none.data(), &error)) << error;
    ASSERT_TRUE(paced.Write(Path("paced.gif"), &error)) << error;
    EXPECT_TRUE(Contents(Path("paced.gif")) == expected) << "with options, the bytes differ from " << c.file;
  }
}

// Adds each frame with its mask (one byte a pixel, non-zero transparent);
// an empty mask adds the frame without one.
void AddFrames(GifAnimationQF& gif, int width, const std::vector<Frame>& frames,
               const std::vector<std::vector<uint8_t>>& masks) {
  for (size_t f = 0; f < frames.size(); ++f) {
    std::string error;
    const uint8_t* mask = f < masks.size() && !masks[f].empty() ? masks[f].data() : nullptr;
    ASSERT_TRUE(gif.AddFrame(frames[f].data(), static_cast<size_t>(width), mask, &error)) << error;
  }
}

// Frames as a player must show them: the pixels the mask marks clear.
std::vector<Frame> Shown(const std::vector<Frame>& frames, const std::vector<std::vector<uint8_t>>& masks) {
  std::vector<Frame> shown = frames;
  for (size_t f = 0; f < frames.size(); ++f)
    for (size_t i = 0; i < frames[f].size(); ++i)
      if (masks[f][i] != 0) shown[f][i] = kClear;
  return shown;
}

GifOptionsQF Rate(int32_t frames, int32_t seconds) {
  GifOptionsQF options;
  options.rate = {frames, seconds};
  return options;
}

struct RateCase {
  const char* name;
  FrameRateQF rate;
  int frames;
  std::vector<int> firstDelays;
  int total;  // centiseconds of all the frames
};

// Each delay is a difference of start times rounded to centiseconds: the
// delays of a loop add up to its length, to the nearest centisecond and
// exactly when it is whole.
TEST_F(GifOptionsTest, DelaysAddUpToTheFrameRate) {
  const RateCase cases[] = {
      {"30 a second", {30, 1}, 30, {3, 4, 3, 3, 4, 3, 3}, 100},
      {"50 a second", {50, 1}, 10, {2, 2, 2}, 20},
      {"24 a second", {24, 1}, 24, {4, 4, 5, 4, 4, 4, 4, 4, 5}, 100},
      {"the 30000 / 1001 of video", {30000, 1001}, 360, {3, 4, 3}, 1201},
      {"one in two seconds", {1, 2}, 3, {200, 200, 200}, 600},
      {"7 a second", {7, 1}, 7, {14, 15, 14, 14, 14, 15, 14}, 100},
  };
  constexpr int kSide = 4;
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifAnimationQF gif(kSide, kSide, Rate(c.rate.frames, c.rate.seconds));
    std::vector<Frame> frames;
    for (int f = 0; f < c.frames; ++f) frames.emplace_back(kSide * kSide, static_cast<uint32_t>(f % 3));
    AddFrames(gif, kSide, frames, {});
    std::string error;
    const std::string path = Path("rate.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(gif_reader::Decode(path, &decoded));
    ASSERT_EQ(decoded.delays.size(), static_cast<size_t>(c.frames));
    EXPECT_EQ(std::vector<int>(decoded.delays.begin(), decoded.delays.begin() + c.firstDelays.size()),
              c.firstDelays);
    int total = 0;
    for (const int delay : decoded.delays) total += delay;
    EXPECT_EQ(total, c.total);
    EXPECT_TRUE(decoded.loopsForever);
  }
}

struct RefusalCase {
  const char* name;
  GifOptionsQF options;
  std::string error;
};

// Options a GIF cannot keep are refused before any frame is held.
TEST_F(GifOptionsTest, OptionsAGifCannotKeepAreRefused) {
  GifOptionsQF tooMany;
  tooMany.palette.assign(257, 0);
  const RefusalCase cases[] = {
      {"no frames a second", Rate(0, 1), "the frame rate must be a ratio of two whole numbers 1 to 1000000"},
      {"a term too large", Rate(1, 1000001),
       "the frame rate must be a ratio of two whole numbers 1 to 1000000"},
      {"faster than 50 a second", Rate(51, 1),
       "a GIF shows at most 50 frames a second: players show frames shorter than 2 centiseconds for 10"},
      {"slower than one in 655.35 s", Rate(100, 65536), "a GIF's frame lasts at most 655.35 seconds"},
      {"257 colours", tooMany, "a GIF's palette holds at most 256 colours, not 257"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(GifAnimationQF::CheckOptions(c.options, &error));
    EXPECT_EQ(error, c.error);
    GifAnimationQF gif(2, 2, c.options);
    const uint32_t pixels[4] = {};
    error.clear();
    EXPECT_FALSE(gif.AddFrame(pixels, 2, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(gif.FrameCount(), 0);
  }
  std::string error;
  EXPECT_TRUE(GifAnimationQF::CheckOptions(Rate(100, 65535), &error)) << error;
  EXPECT_TRUE(GifAnimationQF::CheckOptions(Rate(50, 1), &error)) << error;
}

// Frames of colours numbered 0 to colors - 1 with their masks: the left
// columns transparent from the start, a block that turns transparent and
// then shows again in a new colour while the colours under the left
// columns change unseen, a frame as the one before, a frame transparent
// everywhere, and the first frame again.
struct MaskedFrames {
  std::vector<Frame> frames;
  std::vector<std::vector<uint8_t>> masks;
};

constexpr int kMaskedWidth = 24;
constexpr int kMaskedHeight = 14;

uint32_t SequenceColor(int i) {
  return static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 |
         static_cast<uint32_t>(i * 7 & 0xff);
}

MaskedFrames TransparentSequence(int colors) {
  const auto color = SequenceColor;
  MaskedFrames out;
  for (int f = 0; f < 6; ++f) {
    const int step = f == 5 ? 0 : f;
    Frame frame(kMaskedWidth * kMaskedHeight);
    std::vector<uint8_t> mask(frame.size(), 0);
    for (int y = 0; y < kMaskedHeight; ++y) {
      for (int x = 0; x < kMaskedWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kMaskedWidth + x;
        frame[i] = color((x * 7 + y * 3 + (x < 3 ? step : 0)) % colors);
        mask[i] =
            static_cast<uint8_t>(x < 3 || step == 4 || (step == 1 && x >= 8 && x < 12 && y >= 4 && y < 8));
        if (step >= 2 && x >= 8 && x < 12 && y >= 4 && y < 8) frame[i] = color(1);
      }
    }
    out.frames.push_back(frame);
    out.masks.push_back(mask);
  }
  return out;
}

struct TransparentCase {
  const char* name;
  int colors;
  bool fixedPalette;  // the colours given as the palette, in descending order
};

// A transparent pixel shows nothing in every frame and every other pixel
// its colour: the frame before one in which pixels turn transparent is
// disposed of, the others are drawn over as without transparency.
TEST_F(GifOptionsTest, TransparentPixelsStayTransparent) {
  const TransparentCase cases[] = {
      {"few colours", 16, false},
      {"255 colours and the transparent index", 255, false},
      {"a palette of the caller's", 40, true},
  };
  for (const TransparentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MaskedFrames sequence = TransparentSequence(c.colors);
    GifOptionsQF options = Rate(25, 1);
    if (c.fixedPalette) {
      for (int i = c.colors - 1; i >= 0; --i) options.palette.push_back(SequenceColor(i));
    }
    GifAnimationQF gif(kMaskedWidth, kMaskedHeight, options);
    AddFrames(gif, kMaskedWidth, sequence.frames, sequence.masks);
    std::string error;
    const std::string path = Path("transparent.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(gif_reader::Decode(path, &decoded));
    EXPECT_EQ(decoded.delays, std::vector<int>(6, 4));
    const std::vector<Frame> expected = Shown(sequence.frames, sequence.masks);
    ASSERT_EQ(decoded.frames.size(), expected.size());
    for (size_t f = 0; f < expected.size(); ++f) EXPECT_EQ(decoded.frames[f], expected[f]) << "frame " << f;
    EXPECT_EQ(decoded.disposals, (std::vector<int>{DISPOSE_BACKGROUND, DISPOSE_DO_NOT, DISPOSE_DO_NOT,
                                                   DISPOSE_BACKGROUND, DISPOSE_DO_NOT, DISPOSE_DO_NOT}));
    const int clear = decoded.transparentIndices[0];
    EXPECT_EQ(decoded.transparentIndices, std::vector<int>(6, clear));
    if (c.fixedPalette) {
      EXPECT_EQ(std::vector<uint32_t>(decoded.colorMap.begin(), decoded.colorMap.begin() + c.colors),
                options.palette);
      EXPECT_EQ(clear, c.colors);
    }
  }
}

// Random runs of frames in which pixels turn transparent and back, and
// colours change under them and beside them, some frames unchanged: every
// frame reads back exactly.
TEST_F(GifOptionsTest, RandomTransparencyReadsBackExactly) {
  constexpr int kWidth = 17;
  constexpr int kHeight = 11;
  std::mt19937 random(5);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    std::vector<Frame> frames;
    std::vector<std::vector<uint8_t>> masks;
    Frame frame(kWidth * kHeight, 0x102030);
    std::vector<uint8_t> mask(frame.size(), 0);
    for (int f = 0; f < 12; ++f) {
      const int changes = static_cast<int>(random() % 4) == 0 ? 0 : static_cast<int>(random() % 12);
      for (int k = 0; k < changes; ++k) {
        const size_t at = random() % frame.size();
        if (random() % 2 == 0) {
          mask[at] = static_cast<uint8_t>(random() % 2);
        } else {
          frame[at] = SequenceColor(static_cast<int>(random() % 30));
        }
      }
      frames.push_back(frame);
      masks.push_back(mask);
    }
    GifAnimationQF gif(kWidth, kHeight, Rate(20, 1));
    AddFrames(gif, kWidth, frames, masks);
    std::string error;
    const std::string path = Path("random.gif");
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(gif_reader::Decode(path, &decoded));
    EXPECT_EQ(decoded.frames, Shown(frames, masks));
  }
}

// Frames transparent everywhere still make a GIF, of nothing.
TEST_F(GifOptionsTest, FramesTransparentEverywhere) {
  const Frame frame(6, 0x123456);
  const std::vector<uint8_t> mask(6, 1);
  GifAnimationQF gif(3, 2, 5);
  AddFrames(gif, 3, {frame, frame}, {mask, mask});
  std::string error;
  ASSERT_TRUE(gif.Write(Path("nothing.gif"), &error)) << error;
  Decoded decoded;
  ASSERT_TRUE(gif_reader::Decode(Path("nothing.gif"), &decoded));
  EXPECT_EQ(decoded.frames, std::vector<Frame>(2, Frame(6, kClear)));
  EXPECT_EQ(decoded.delays, (std::vector<int>{5, 5}));
}

struct PaletteCase {
  const char* name;
  std::vector<uint32_t> palette;
  bool showAll;          // the second frame shows every colour of the palette
  bool transparent;      // the first pixel of every frame is
  std::string error;     // of Write, when it fails
  int transparentIndex;  // of the frames after the first
};

// A palette of the caller's is the file's colour map in its order: pixels
// of its colours show exactly, others their nearest. Its index past the
// colours is the transparent one, or with 256 the first no pixel shows;
// when pixels are transparent and all 256 show, there is none.
TEST_F(GifOptionsTest, APaletteOfTheCallers) {
  // Frames that show the first 200 colours of a ramp and two others.
  constexpr int kWidth = 20;
  constexpr int kHeight = 14;
  std::vector<uint32_t> ramp;
  for (uint32_t i = 0; i < 256; ++i) ramp.push_back((255 - i) << 16 | i << 8 | (i * 3 & 0xff));
  std::vector<Frame> frames;
  for (int f = 0; f < 3; ++f) {
    Frame frame(kWidth * kHeight);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = ramp[(i + static_cast<size_t>(f)) % 200];
    frame[5] = 0xfefefe;
    frame[6] = 0x010203;
    frames.push_back(frame);
  }
  const std::vector<uint32_t> small(ramp.begin(), ramp.begin() + 200);
  const PaletteCase cases[] = {
      {"200 colours", small, false, false, "", 200},
      {"200 colours, transparency", small, false, true, "", 200},
      {"256 colours, 56 never shown", ramp, false, true, "", 200},
      {"256 colours all shown, opaque", ramp, true, false, "", -1},
      {"256 colours all shown, transparency", ramp, true, true,
       "the frames show all 256 colours of the palette, which leaves no index for the transparent pixels",
       -1},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifOptionsQF options = Rate(10, 1);
    options.palette = c.palette;
    GifAnimationQF gif(kWidth, kHeight, options);
    std::vector<Frame> given = frames;
    if (c.showAll) std::copy(ramp.begin() + 200, ramp.end(), given[1].begin() + 10);
    std::vector<std::vector<uint8_t>> masks(3, std::vector<uint8_t>(kWidth * kHeight, 0));
    for (auto& mask : masks) mask[0] = c.transparent ? 1 : 0;
    AddFrames(gif, kWidth, given, masks);
    std::string error;
    const std::string path = Path("palette.gif");
    fs::remove(path);
    if (!c.error.empty()) {
      EXPECT_FALSE(gif.Write(path, &error));
      EXPECT_EQ(error, c.error);
      EXPECT_FALSE(fs::exists(path));
      continue;
    }
    ASSERT_TRUE(gif.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(gif_reader::Decode(path, &decoded));
    EXPECT_EQ(std::vector<uint32_t>(decoded.colorMap.begin(), decoded.colorMap.begin() + c.palette.size()),
              c.palette);
    EXPECT_EQ(decoded.transparentIndices[1], c.transparentIndex);
    for (size_t f = 0; f < given.size(); ++f) {
      for (size_t i = 0; i < given[f].size(); ++i) {
        const uint32_t expected = c.transparent && i == 0 ? kClear : Nearest(c.palette, given[f][i]);
        ASSERT_EQ(decoded.frames[f][i], expected) << "frame " << f << " pixel " << i;
      }
    }
  }
}

}  // namespace
