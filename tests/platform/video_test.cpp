// SPDX-License-Identifier: MIT
// MP4 and WebM videos, read back with libavformat and libavcodec: the
// encoder, the size (padded where H.264 needs it), every frame at its time
// and a constant rate, flat colours within a small tolerance; failures
// that say why and leave nothing behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "platform/video/video_writer.h"
#include "support/temp_folder.h"
#include "video_reader.h"

namespace {

namespace fs = std::filesystem;

using video_reader::Decoded;
using video_reader::Frame;

// How far a channel of a flat colour may come back from where it was:
// YUV of 8 bits in the limited range, there and back.
constexpr int kFlatTolerance = 3;
// The same for a picture of many small blocks of colour, which the encoder
// quantises a little.
constexpr int kBlockTolerance = 12;

class VideoTest : public TempFolderTest {
 protected:
  VideoTest() : TempFolderTest("qf_video_") {}
};

// The colour of frame f: a few flat colours in turn, each unlike the last.
uint32_t FlatColor(int f) {
  constexpr uint32_t kColors[] = {0xd03020, 0x20a040, 0x3050e0, 0xf0e0c0, 0x404040};
  return kColors[f % 5];
}

int Distance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    worst =
        std::max(worst, std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)));
  return worst;
}

// The worst channel distance of a region of a decoded frame from colour.
int WorstDistance(const Decoded& decoded, size_t f, int left, int top, int width, int height,
                  uint32_t color) {
  int worst = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      worst = std::max(worst, Distance(decoded.frames[f][static_cast<size_t>(y) * decoded.width + x], color));
  return worst;
}

// Writes frames of the flat colours: where a side is padded, the last
// column or row is the padding's colour too, as a background at the edge
// would be, since the padding shares its colour with the pixels beside it.
bool WriteFlatVideo(VideoKindQF kind, int width, int height, const VideoOptionsQF& options, int frames,
                    const std::string& path, VideoWriterQF** keep, std::string* error) {
  auto* video = new VideoWriterQF(kind, width, height, options);
  *keep = video;
  // Rows two words longer than the frame, the top byte full of garbage.
  const size_t stride = static_cast<size_t>(width) + 2;
  const bool padRight = video->EncodedWidth() > width;
  const bool padBottom = video->EncodedHeight() > height;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint32_t> pixels(stride * height, 0x5a000000u | FlatColor(f));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if ((padRight && x == width - 1) || (padBottom && y == height - 1))
          pixels[static_cast<size_t>(y) * stride + x] = options.padColor;
      }
    }
    if (!video->AddFrame(pixels.data(), stride, error)) return false;
  }
  return video->Write(path, error);
}

struct VideoCase {
  const char* name;
  VideoKindQF kind;
  int width;
  int height;
  FrameRateQF rate;
  bool fullChroma;
  int encodedWidth;
  int encodedHeight;
};

// Each kind at even and odd sizes: the encoder players expect, the size,
// a frame for each frame given at its time, the rate, and the colours.
TEST_F(VideoTest, FramesReadBackAtTheirTimes) {
  const VideoCase cases[] = {
      {"MP4, even", VideoKindQF::kMp4, 64, 48, {30, 1}, false, 64, 48},
      {"MP4, odd sides padded", VideoKindQF::kMp4, 481, 361, {30, 1}, false, 482, 362},
      {"MP4, an odd width alone", VideoKindQF::kMp4, 33, 20, {24, 1}, false, 34, 20},
      {"MP4, the 30000 / 1001 of video", VideoKindQF::kMp4, 40, 30, {30000, 1001}, false, 40, 30},
      {"MP4, 4:4:4 keeps odd sides", VideoKindQF::kMp4, 35, 21, {25, 1}, true, 35, 21},
      {"WebM, even", VideoKindQF::kWebm, 64, 48, {30, 1}, false, 64, 48},
      {"WebM, odd sides as they are", VideoKindQF::kWebm, 481, 361, {12, 1}, false, 481, 361},
      {"WebM, 4:4:4", VideoKindQF::kWebm, 35, 21, {60, 1}, true, 35, 21},
      {"WebM, one pixel", VideoKindQF::kWebm, 1, 1, {10, 1}, false, 1, 1},
      {"MP4, one pixel padded", VideoKindQF::kMp4, 1, 1, {10, 1}, false, 2, 2},
  };
  constexpr int kFrames = 12;
  for (const VideoCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoOptionsQF options;
    options.rate = c.rate;
    options.fullChroma = c.fullChroma;
    options.padColor = 0x00ff00;
    const std::string path = Path(c.kind == VideoKindQF::kMp4 ? "flat.mp4" : "flat.webm");
    VideoWriterQF* video = nullptr;
    std::string error;
    const bool wrote = WriteFlatVideo(c.kind, c.width, c.height, options, kFrames, path, &video, &error);
    const std::unique_ptr<VideoWriterQF> owner(video);
    ASSERT_TRUE(wrote) << error;
    EXPECT_EQ(video->EncodedWidth(), c.encodedWidth);
    EXPECT_EQ(video->EncodedHeight(), c.encodedHeight);
    EXPECT_EQ(video->Padded(), c.encodedWidth != c.width || c.encodedHeight != c.height);
    Decoded decoded;
    ASSERT_TRUE(video_reader::Decode(path, &decoded));
    EXPECT_EQ(decoded.codec, c.kind == VideoKindQF::kMp4 ? AV_CODEC_ID_H264 : AV_CODEC_ID_VP9);
    EXPECT_EQ(decoded.width, c.encodedWidth);
    EXPECT_EQ(decoded.height, c.encodedHeight);
    EXPECT_EQ(decoded.pixels, c.fullChroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P);
    EXPECT_EQ(decoded.colorspace, AVCOL_SPC_BT709);
    EXPECT_EQ(decoded.range, AVCOL_RANGE_MPEG);
    EXPECT_EQ(av_cmp_q(decoded.frameRate, AVRational{c.rate.frames, c.rate.seconds}), 0)
        << decoded.frameRate.num << " / " << decoded.frameRate.den;
    ASSERT_EQ(decoded.frames.size(), static_cast<size_t>(kFrames));
    for (int f = 0; f < kFrames; ++f) {
      // At the frame's time, to the container's tick (WebM's is 1 ms).
      const double seconds = static_cast<double>(decoded.times[f]) * av_q2d(decoded.timeBase);
      EXPECT_NEAR(seconds, f * static_cast<double>(c.rate.seconds) / c.rate.frames, 0.0005) << "frame " << f;
      // The flat colour, and at the right and the bottom the padding's.
      const int right = c.encodedWidth > c.width ? 2 : 0;
      const int bottom = c.encodedHeight > c.height ? 2 : 0;
      const auto worst = [&](int left, int top, int width, int height, uint32_t color) {
        return WorstDistance(decoded, static_cast<size_t>(f), left, top, width, height, color);
      };
      EXPECT_LE(worst(0, 0, c.encodedWidth - right, c.encodedHeight - bottom, FlatColor(f)), kFlatTolerance)
          << "frame " << f;
      EXPECT_LE(worst(c.encodedWidth - right, 0, right, c.encodedHeight, options.padColor), kFlatTolerance)
          << "frame " << f;
      EXPECT_LE(worst(0, c.encodedHeight - bottom, c.encodedWidth, bottom, options.padColor), kFlatTolerance)
          << "frame " << f;
    }
  }
}

// Pixels doubled, as --upscale 2 makes them: each 2 x 2 block of one
// colour keeps it in 4:2:0 too (the colour is resampled over exactly
// those four pixels), and a sharp edge of brightness stays sharp.
TEST_F(VideoTest, BlocksOfTwoByTwoKeepTheirColours) {
  constexpr int kSide = 32;
  constexpr uint32_t kColors[] = {0xe02010, 0x10c020, 0x2030f0, 0xf0f0f0, 0x202020, 0xc0a000};
  std::vector<uint32_t> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) pixels[y * kSide + x] = kColors[(x / 2 * 5 + y / 2 * 3) % 6];
  for (const VideoKindQF kind : {VideoKindQF::kMp4, VideoKindQF::kWebm}) {
    SCOPED_TRACE(VideoWriterQF::EncoderName(kind));
    VideoWriterQF video(kind, kSide, kSide, {});
    std::string error;
    for (int f = 0; f < 3; ++f) ASSERT_TRUE(video.AddFrame(pixels.data(), kSide, &error)) << error;
    const std::string path = Path("blocks.video");
    ASSERT_TRUE(video.Write(path, &error)) << error;
    Decoded decoded;
    ASSERT_TRUE(video_reader::Decode(path, &decoded));
    ASSERT_EQ(decoded.frames.size(), 3u);
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      worst = std::max(worst, Distance(decoded.frames[2][i], pixels[i]));
    EXPECT_LE(worst, kBlockTolerance);
  }
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "-" writes the whole file to standard output: the MP4 with its index in
// front of its frames.
TEST_F(VideoTest, StandardOutputTakesTheWholeFile) {
  const std::string path = Path("piped.mp4");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (std::freopen(path.c_str(), "wb", stdout) == nullptr) _exit(2);
    VideoWriterQF* video = nullptr;
    std::string error;
    const bool wrote = WriteFlatVideo(VideoKindQF::kMp4, 20, 10, {}, 5, "-", &video, &error);
    delete video;
    _exit(wrote ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string bytes = Contents(path);
  ASSERT_NE(bytes.find("moov"), std::string::npos);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
  Decoded decoded;
  ASSERT_TRUE(video_reader::Decode(path, &decoded));
  EXPECT_EQ(decoded.frames.size(), 5u);
}

struct KindCase {
  const char* path;
  bool known;
  VideoKindQF kind;
};

TEST(VideoKind, ComesFromTheExtension) {
  const KindCase cases[] = {
      {"a.mp4", true, VideoKindQF::kMp4},         {"dir.x/B.MP4", true, VideoKindQF::kMp4},
      {"tt.webm", true, VideoKindQF::kWebm},      {"tt.WebM", true, VideoKindQF::kWebm},
      {"tt.mkv", false, VideoKindQF::kMp4},       {"mp4", false, VideoKindQF::kMp4},
      {"dir.mp4/file", false, VideoKindQF::kMp4}, {"-", false, VideoKindQF::kMp4},
  };
  for (const KindCase& c : cases) {
    VideoKindQF kind = VideoKindQF::kWebm == c.kind ? VideoKindQF::kMp4 : VideoKindQF::kWebm;
    EXPECT_EQ(VideoWriterQF::KindOf(c.path, &kind), c.known) << c.path;
    if (c.known) {
      EXPECT_EQ(kind, c.kind) << c.path;
    }
  }
  EXPECT_STREQ(VideoWriterQF::EncoderName(VideoKindQF::kMp4), "libx264");
  EXPECT_STREQ(VideoWriterQF::EncoderName(VideoKindQF::kWebm), "libvpx-vp9");
}

struct RefusalCase {
  const char* name;
  int width;
  int height;
  FrameRateQF rate;
  std::string error;
};

// What a video cannot hold is refused at the first frame, with the reason.
TEST_F(VideoTest, SizesAndRatesAVideoCannotHoldAreRefused) {
  const RefusalCase cases[] = {
      {"no width", 0, 4, {10, 1}, "a video cannot be 0 x 4 pixels: each side is 1 to 16384"},
      {"too wide once padded",
       16385,
       4,
       {10, 1},
       "a video cannot be 16385 x 4 pixels: each side is 1 to 16384"},
      {"no rate", 4, 4, {0, 1}, "the frame rate must be a ratio of two whole numbers 1 to 1000000"},
  };
  const std::vector<uint32_t> pixels(16385 * 4, 0);
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    VideoOptionsQF options;
    options.rate = c.rate;
    VideoWriterQF video(VideoKindQF::kMp4, c.width, c.height, options);
    std::string error;
    EXPECT_FALSE(video.AddFrame(pixels.data(), 16385, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(video.AddFrame(pixels.data(), 16385, &error));
    EXPECT_EQ(error, "the video has failed");
    EXPECT_EQ(video.FrameCount(), 0);
  }
}

// A failed write says why and leaves nothing behind; a written video takes
// no more frames but writes again.
TEST_F(VideoTest, FailuresSayWhy) {
  const std::vector<uint32_t> pixels(16, 0x123456);
  VideoWriterQF empty(VideoKindQF::kWebm, 4, 4, {});
  std::string error;
  EXPECT_FALSE(empty.Write(Path("none.webm"), &error));
  EXPECT_EQ(error, "no frames to write");

  VideoWriterQF video(VideoKindQF::kWebm, 4, 4, {});
  ASSERT_TRUE(video.AddFrame(pixels.data(), 4, &error)) << error;
  EXPECT_FALSE(video.Write("/nonexistent-folder/out.webm", &error));
  EXPECT_EQ(error, "the folder /nonexistent-folder does not exist");
  EXPECT_EQ(Entries(), 0u);
  EXPECT_FALSE(video.AddFrame(pixels.data(), 4, &error));
  EXPECT_EQ(error, "the video has been written");
  ASSERT_TRUE(video.Write(Path("late.webm"), &error)) << error;
  ASSERT_TRUE(video.Write(Path("again.webm"), &error)) << error;
  EXPECT_EQ(Contents(Path("late.webm")), Contents(Path("again.webm")));
  EXPECT_EQ(Entries(), 2u);

  BBitmap wrong(BRect(0, 0, 3, 2), B_RGB32);
  VideoWriterQF sized(VideoKindQF::kMp4, 4, 4, {});
  EXPECT_FALSE(sized.AddFrame(wrong, &error));
  EXPECT_EQ(error, "the frame is not a 4 x 4 32-bit bitmap");
}

}  // namespace
