// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_rate.h"

class BBitmap;
struct WebPAnimEncoder;

// An animated WebP that loops forever, lossless (libwebp's animation
// encoder): decoded, every pixel is the colour it was given, and a pixel
// given as transparent has alpha 0, every other alpha 255.
//
// Frames are 32-bit words 0x00RRGGBB, as B_RGB32 bitmaps hold them (the top
// byte is ignored), each encoded as it is added, so that what is held is
// the file so far and a few frames of the encoder's. Frame k starts at
// round(k * 1000 / rate) ms (frame_rate.h), so a loop of N frames lasts
// N / rate seconds to the millisecond. A frame equal to the one before is
// not stored again: the library lengthens the one before, so a decoder may
// count fewer frames, each at its time. One frame, or frames that are all
// the same, make a still image.
class WebpAnimationQF {
 public:
  static constexpr int kMaxSide = 16383;  // the format's 14-bit sizes

  WebpAnimationQF(int width, int height, FrameRateQF rate);
  ~WebpAnimationQF();
  WebpAnimationQF(const WebpAnimationQF&) = delete;
  WebpAnimationQF& operator=(const WebpAnimationQF&) = delete;

  // False with the reason in *error when a WebP cannot keep the rate: at
  // most 90 frames a second (players show frames of 10 ms or less for 100),
  // at least one in 16777.215 seconds (a duration's 24 bits).
  static bool CheckRate(FrameRateQF rate, std::string* error);

  // Adds a frame of width x height pixels, rows rowPixels words apart, with
  // its transparency: width x height bytes, row after row, non-zero where
  // the pixel shows nothing; null when every pixel shows its colour. False
  // with the reason in *error when the size or rate is not one a WebP can
  // hold, the encoder fails, or the animation has been written.
  bool AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, const uint8_t* transparent, std::string* error);
  // The same for a B_RGB32 bitmap of the animation's size.
  bool AddFrame(const BBitmap& bitmap, const uint8_t* transparent, std::string* error);

  // Ends the animation and writes it to path atomically (io/output_file.h):
  // "-" is standard output, and on failure an existing file is as it was.
  // Frames cannot be added after it; writing again writes the same bytes.
  // False with the reason in *error.
  bool Write(const std::string& path, std::string* error);

  int FrameCount() const { return frames_; }

 private:
  bool Open(std::string* error);

  int32_t width_;
  int32_t height_;
  FrameRateQF rate_;
  WebPAnimEncoder* encoder_ = nullptr;
  int frames_ = 0;
  bool ended_ = false;
  std::vector<uint8_t> file_;  // once ended
};
