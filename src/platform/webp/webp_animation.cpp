// SPDX-License-Identifier: MIT
#include "platform/webp/webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <climits>
#include <string>

#include "io/output_file.h"
#include "kit/bitmap.h"

namespace {

// Turns a sequence of 32-bit frames into one lossless, looping WebP held in memory, then writes it
// out. The first AddFrame opens the encoder; each call makes an ARGB copy of its pixels and hands
// it over with a start time worked out from the frame rate. Write supplies the last frame's end
// time, assembles the file into file_ and frees the encoder, so later calls only write file_
// again.
constexpr int64_t kMilliseconds = 1000;
constexpr int64_t kShortestDuration = 11;       // players show 10 ms and less as 100
constexpr int64_t kLongestDuration = 0xffffff;  // 24 bits of milliseconds
constexpr uint32_t kOpaque = 0xff000000u;

// Lossless at a middle effort: on a turntable of 360 frames of 481 x 361
// (bench/encoder_bench.cpp) as small as the library's default effort (4,
// 75) in less time, a fifth smaller than its quickest (0), and within 10 %
// of its slowest (6, 100), which takes 80 times as long.
constexpr int kMethod = 2;
constexpr float kEffort = 50.0F;
// No key frames after the first: a looping animation is played from its
// start, and each key frame would be a second, whole encoding to weigh.
constexpr int kNoKeyFrames = 0;

// The library's picture, freed with it.
struct Picture {
  Picture() { WebPPictureInit(&picture); }
  ~Picture() { WebPPictureFree(&picture); }
  // A copy would share the pixel buffer, and both destructors would free it.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  WebPPicture picture;
};

}  // namespace

// Size and rate are checked by Open, at the first AddFrame.
WebpAnimationQF::WebpAnimationQF(int width, int height, FrameRateQF rate)
    : width_(width), height_(height), rate_(rate) {}

WebpAnimationQF::~WebpAnimationQF() {
  // encoder_ is null before the first frame and again after Write has ended the animation.
  if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
}

bool WebpAnimationQF::CheckRate(FrameRateQF rate, std::string* error) {
  if (!rate.IsValid()) {
    *error =
        "the frame rate must be a ratio of two whole numbers 1 to " + std::to_string(FrameRateQF::kMaxTerm);
    return false;
  }
  // Cross-multiplied, so nothing is rounded: 90 frames in 1 second give 990 against 1000 and pass,
  // 91 give 1001 and fail. The terms are known to be positive by now.
  if (rate.frames * kShortestDuration > rate.seconds * kMilliseconds) {
    *error = "a WebP shows at most 90 frames a second: players show frames of 10 ms or less for 100 ms";
    return false;
  }
  // The same for the longest frame: 1 frame in 16777 seconds gives 16777000 against 16777215 and
  // passes, in 16778 seconds it fails.
  if (rate.seconds * kMilliseconds > rate.frames * kLongestDuration) {
    *error = "a WebP's frame lasts at most 16777.215 seconds";
    return false;
  }
  return true;
}

bool WebpAnimationQF::Open(std::string* error) {
  if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide) {
    *error = "a WebP cannot be " + std::to_string(width_) + " x " + std::to_string(height_) +
             " pixels: each side is 1 to " + std::to_string(kMaxSide);
    return false;
  }
  if (!CheckRate(rate_, error)) return false;
  WebPAnimEncoderOptions options;
  if (WebPAnimEncoderOptionsInit(&options) == 0) {
    *error = "the WebP library is not the version this program was built with";
    return false;
  }
  options.anim_params.loop_count = 0;  // forever
  options.anim_params.bgcolor = 0;     // transparent
  options.kmin = kNoKeyFrames;
  options.kmax = kNoKeyFrames;
  // Mixed mode would let the library choose lossy coding for some frames.
  options.allow_mixed = 0;
  encoder_ = WebPAnimEncoderNew(width_, height_, &options);
  if (encoder_ == nullptr) {
    *error = "out of memory for the WebP encoder";
    return false;
  }
  return true;
}

bool WebpAnimationQF::AddFrame(const BBitmap& bitmap, const uint8_t* transparent, std::string* error) {
  if (bitmap.ColorSpace() != B_RGB32 || bitmap.PixelWidth() != width_ || bitmap.PixelHeight() != height_) {
    *error =
        "the frame is not a " + std::to_string(width_) + " x " + std::to_string(height_) + " 32-bit bitmap";
    return false;
  }
  // The other overload counts its stride in words: 1924 bytes a row are 481.
  return AddFrame(static_cast<const uint32_t*>(bitmap.Bits()),
                  static_cast<size_t>(bitmap.BytesPerRow()) / sizeof(uint32_t), transparent, error);
}

bool WebpAnimationQF::AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, const uint8_t* transparent,
                               std::string* error) {
  // encoder_ is null again after Write, so without this test Open would begin a second animation.
  if (ended_) {
    *error = "the animation has been written";
    return false;
  }
  if (encoder_ == nullptr && !Open(error)) return false;
  if (rowPixels < static_cast<size_t>(width_)) {
    *error = "the frame's rows are shorter than its width";
    return false;
  }
  // Tests the end of this frame, not its start, so that both the start below and the end time in
  // Write fit the library's int timestamps.
  if (rate_.Start(frames_ + 1, kMilliseconds) > INT_MAX) {
    *error = "a WebP lasts at most " + std::to_string(INT_MAX / kMilliseconds) + " seconds";
    return false;
  }
  WebPConfig config;
  if (WebPConfigInit(&config) == 0) {
    *error = "the WebP library is not the version this program was built with";
    return false;
  }
  config.lossless = 1;
  config.method = kMethod;
  config.quality = kEffort;
  Picture frame;
  // Must be set before the allocation, which otherwise makes YUV planes and no argb buffer.
  frame.picture.use_argb = 1;
  frame.picture.width = width_;
  frame.picture.height = height_;
  if (WebPPictureAlloc(&frame.picture) == 0) {
    *error = "out of memory for a WebP frame";
    return false;
  }
  const size_t width = static_cast<size_t>(width_);
  for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
    const uint32_t* from = xrgbPixels + y * rowPixels;
    uint32_t* to = frame.picture.argb + y * static_cast<size_t>(frame.picture.argb_stride);
    const uint8_t* clear = transparent != nullptr ? transparent + y * width : nullptr;
    // Three strides meet here: the source's rowPixels, the library's argb_stride, and the mask's
    // width without padding. 0x00336699 becomes 0xff336699, and a masked pixel becomes 0 whatever
    // its colour.
    for (size_t x = 0; x < width; ++x) to[x] = clear != nullptr && clear[x] != 0 ? 0 : from[x] | kOpaque;
  }
  // Rounded from the frame's number, not summed, so errors do not build up: at 30 a second the
  // starts are 0, 33, 67 and 100 ms.
  const int start = static_cast<int>(rate_.Start(frames_, kMilliseconds));
  if (WebPAnimEncoderAdd(encoder_, &frame.picture, start, &config) == 0) {
    *error = frame.picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? "out of memory while encoding the WebP"
                                                                     : WebPAnimEncoderGetError(encoder_);
    return false;
  }
  ++frames_;
  return true;
}

bool WebpAnimationQF::Write(const std::string& path, std::string* error) {
  if (!ended_) {
    // Also keeps a null encoder_ from the calls below, as frames_ rises only once the encoder
    // exists.
    if (frames_ == 0) {
      *error = "no frames to write";
      return false;
    }
    // The end of the last frame gives its duration.
    const int end = static_cast<int>(rate_.Start(frames_, kMilliseconds));
    WebPData data;
    WebPDataInit(&data);
    // The null frame flushes the encoder and has to come before the assembly.
    if (WebPAnimEncoderAdd(encoder_, nullptr, end, nullptr) == 0 ||
        WebPAnimEncoderAssemble(encoder_, &data) == 0) {
      *error = WebPAnimEncoderGetError(encoder_);
      WebPDataClear(&data);
      return false;
    }
    file_.assign(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    // Set before the file is written, so a failed write can be tried again, even to another path.
    ended_ = true;
  }
  return io::WriteFile(path, file_.data(), file_.size(), error);
}
