// SPDX-License-Identifier: MIT
// Animated WebP, read back with libwebp's demuxer: the frames at their
// times, the endless loop, every pixel as given and the transparent ones
// with alpha 0; failures that say why and leave nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "platform/webp/webp_animation.h"
#include "support/pixels.h"
#include "support/temp_folder.h"
#include "webp_reader.h"

namespace {

namespace fs = std::filesystem;

using webp_reader::Decoded;
using webp_reader::Frame;

class WebpTest : public TempFolderTest {
 protected:
  WebpTest() : TempFolderTest("qf_webp_") {}
};

// Frames with their masks, and what a player must show of them.
struct Animation {
  int width = 0;
  int height = 0;
  std::vector<Frame> frames;  // 0x00RRGGBB with garbage in the top byte
  std::vector<std::vector<uint8_t>> masks;
};

Frame Expected(const Animation& animation, size_t f) {
  Frame shown = animation.frames[f];
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i] = animation.masks[f][i] != 0 ? 0 : (shown[i] | 0xff000000u);
  return shown;
}

// Alpha 0 leaves the colour to the encoder: only the alpha is compared.
void ExpectShown(const Frame& decoded, const Frame& expected, size_t f) {
  ASSERT_EQ(decoded.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const uint32_t got = expected[i] == 0 ? decoded[i] & 0xff000000u : decoded[i];
    ASSERT_EQ(got, expected[i]) << "frame " << f << " pixel " << i;
  }
}

// Random colours, many of them, and random transparency; each frame
// changes a little from the one before, some not at all.
Animation RandomAnimation(int width, int height, int frames, bool transparency, uint32_t seed) {
  std::mt19937 random(seed);
  Animation out{width, height, {}, {}};
  Frame frame(static_cast<size_t>(width) * height);
  for (uint32_t& pixel : frame) pixel = random() & 0xffffffu;
  std::vector<uint8_t> mask(frame.size(), 0);
  for (int f = 0; f < frames; ++f) {
    const int changes = f == 0 || random() % 4 == 0 ? 0 : static_cast<int>(random() % 40);
    for (int k = 0; k < changes; ++k) {
      const size_t at = random() % frame.size();
      if (transparency && random() % 2 == 0) {
        mask[at] = static_cast<uint8_t>(random() % 2);
      } else {
        frame[at] = random() & 0xffffffu;
      }
    }
    Frame given = frame;
    for (uint32_t& pixel : given) pixel |= (random() & 0xffu) << 24;
    out.frames.push_back(given);
    out.masks.push_back(mask);
  }
  return out;
}

bool AddAll(WebpAnimationQF& webp, const Animation& animation, bool masks, std::string* error) {
  for (size_t f = 0; f < animation.frames.size(); ++f) {
    if (!webp.AddFrame(animation.frames[f].data(), static_cast<size_t>(animation.width),
                       masks ? animation.masks[f].data() : nullptr, error))
      return false;
  }
  return true;
}

struct ExactCase {
  const char* name;
  FrameRateQF rate;
  int frames;
  bool transparency;
};

// Every frame reads back exactly at its time, the loop is endless, and
// N frames last N / rate seconds to the millisecond.
TEST_F(WebpTest, FramesReadBackExactlyAtTheirTimes) {
  const ExactCase cases[] = {
      {"30 a second", {30, 1}, 40, false},
      {"transparency, 12 a second", {12, 1}, 30, true},
      {"the 30000 / 1001 of video", {30000, 1001}, 20, false},
      {"90 a second", {90, 1}, 12, true},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Animation animation = RandomAnimation(23, 17, c.frames, c.transparency, 3);
    WebpAnimationQF webp(animation.width, animation.height, c.rate);
    std::string error;
    ASSERT_TRUE(AddAll(webp, animation, c.transparency, &error)) << error;
    EXPECT_EQ(webp.FrameCount(), c.frames);
    const std::string path = Path("exact.webp");
    ASSERT_TRUE(webp.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(webp_reader::Decode(path, &decoded));
    EXPECT_TRUE(decoded.animated);
    EXPECT_EQ(decoded.width, animation.width);
    EXPECT_EQ(decoded.height, animation.height);
    EXPECT_EQ(decoded.loopCount, 0);
    ASSERT_FALSE(decoded.ends.empty());
    EXPECT_EQ(decoded.ends.back(), c.rate.Start(c.frames, 1000));
    const std::vector<Frame> shown = webp_reader::FramesByTime(decoded, c.rate, c.frames);
    ASSERT_EQ(shown.size(), static_cast<size_t>(c.frames));
    for (size_t f = 0; f < shown.size(); ++f) ExpectShown(shown[f], Expected(animation, f), f);
  }
}

// Frames that change each time are each stored, ending where the rate
// says; a frame as the one before lengthens it.
TEST_F(WebpTest, EachChangedFrameEndsOnTime) {
  const FrameRateQF rate{30, 1};
  Frame red(12, 0xff0000);
  Frame green(12, 0x00ff00);
  Frame blue(12, 0x0000ff);
  Animation animation{4, 3, {red, green, blue, blue, red}, std::vector<std::vector<uint8_t>>(5)};
  for (auto& mask : animation.masks) mask.assign(12, 0);
  WebpAnimationQF webp(4, 3, rate);
  std::string error;
  ASSERT_TRUE(AddAll(webp, animation, false, &error)) << error;
  ASSERT_TRUE(webp.Write(Path("times.webp"), &error)) << error;
  Decoded decoded;
  ASSERT_TRUE(webp_reader::Decode(Path("times.webp"), &decoded));
  EXPECT_EQ(decoded.ends, (std::vector<int>{33, 67, 133, 167}));
  const std::vector<Frame> shown = webp_reader::FramesByTime(decoded, rate, 5);
  ASSERT_EQ(shown.size(), 5u);
  for (size_t f = 0; f < shown.size(); ++f) ExpectShown(shown[f], Expected(animation, f), f);
}

// One frame, or frames all the same, make a still image of them.
TEST_F(WebpTest, OneFrameIsAStillImage) {
  for (const int frames : {1, 3}) {
    SCOPED_TRACE(frames);
    BBitmap bitmap(BRect(0, 0, 6, 4), B_RGB32);
    for (int i = 0; i < 35; ++i) SetPixel32(bitmap, i % 7, i / 7, static_cast<uint32_t>(i) * 0x030507u);
    std::vector<uint8_t> mask(35, 0);
    mask[3] = 1;
    WebpAnimationQF webp(7, 5, {10, 1});
    std::string error;
    for (int f = 0; f < frames; ++f) ASSERT_TRUE(webp.AddFrame(bitmap, mask.data(), &error)) << error;
    ASSERT_TRUE(webp.Write(Path("still.webp"), &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(webp_reader::Decode(Path("still.webp"), &decoded));
    EXPECT_FALSE(decoded.animated);
    ASSERT_EQ(decoded.frames.size(), 1u);
    for (int i = 0; i < 35; ++i) {
      const uint32_t expected = i == 3 ? 0 : 0xff000000u | static_cast<uint32_t>(i) * 0x030507u;
      EXPECT_EQ(i == 3 ? decoded.frames[0][i] & 0xff000000u : decoded.frames[0][i], expected) << i;
    }
  }
}

struct RefusalCase {
  const char* name;
  int width;
  int height;
  FrameRateQF rate;
  std::string error;
};

// What a WebP cannot hold is refused at the first frame, with the reason.
TEST_F(WebpTest, SizesAndRatesAWebpCannotHoldAreRefused) {
  const RefusalCase cases[] = {
      {"no width", 0, 4, {10, 1}, "a WebP cannot be 0 x 4 pixels: each side is 1 to 16383"},
      {"too tall", 4, 16384, {10, 1}, "a WebP cannot be 4 x 16384 pixels: each side is 1 to 16383"},
      {"no rate", 4, 4, {0, 1}, "the frame rate must be a ratio of two whole numbers 1 to 1000000"},
      {"faster than 90 a second",
       4,
       4,
       {91, 1},
       "a WebP shows at most 90 frames a second: players show frames of 10 ms or less for 100 ms"},
      {"a frame longer than 24 bits of ms",
       4,
       4,
       {1, 16778},
       "a WebP's frame lasts at most 16777.215 seconds"},
  };
  const Frame pixels(4 * 4, 0);
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    WebpAnimationQF webp(c.width, c.height, c.rate);
    std::string error;
    EXPECT_FALSE(webp.AddFrame(pixels.data(), 4, nullptr, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(webp.FrameCount(), 0);
  }
  std::string error;
  EXPECT_TRUE(WebpAnimationQF::CheckRate({1000, 11}, &error)) << error;
  EXPECT_TRUE(WebpAnimationQF::CheckRate({1, 16777}, &error)) << error;
}

// A failed write says why and leaves nothing behind; a written animation
// takes no more frames but writes again.
TEST_F(WebpTest, FailuresSayWhy) {
  const Frame pixels(9, 0x123456);
  WebpAnimationQF empty(3, 3, {10, 1});
  std::string error;
  EXPECT_FALSE(empty.Write(Path("none.webp"), &error));
  EXPECT_EQ(error, "no frames to write");

  WebpAnimationQF webp(3, 3, {10, 1});
  ASSERT_TRUE(webp.AddFrame(pixels.data(), 3, nullptr, &error)) << error;
  EXPECT_FALSE(webp.Write("/nonexistent-folder/out.webp", &error));
  EXPECT_EQ(error, "the folder /nonexistent-folder does not exist");
  EXPECT_FALSE(webp.Write(folder_.string(), &error));
  EXPECT_EQ(error, "is a folder, not a regular file");
  EXPECT_EQ(Entries(), 0u);
  EXPECT_FALSE(webp.AddFrame(pixels.data(), 3, nullptr, &error));
  EXPECT_EQ(error, "the animation has been written");
  ASSERT_TRUE(webp.Write(Path("late.webp"), &error)) << error;
  EXPECT_EQ(Entries(), 1u);

  BBitmap wrong(BRect(0, 0, 3, 2), B_RGB32);
  WebpAnimationQF sized(3, 3, {10, 1});
  EXPECT_FALSE(sized.AddFrame(wrong, nullptr, &error));
  EXPECT_EQ(error, "the frame is not a 3 x 3 32-bit bitmap");
}

}  // namespace
