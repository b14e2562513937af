// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_rate.h"

class BBitmap;

// The videos qf render writes, each a container and the encoder that
// players of it expect.
enum class VideoKindQF {
  kMp4,   // H.264 (libx264) in MP4
  kWebm,  // VP9 (libvpx) in WebM
};

struct VideoOptionsQF {
  // The frames a second, at a constant rate.
  FrameRateQF rate{30, 1};
  // 0xRRGGBB: the colour of the column or row that makes a side even when
  // the encoder needs one (the background's).
  uint32_t padColor = 0;
  // Every pixel its own colour (4:4:4) instead of one colour for each 2 x 2
  // (4:2:0). Desktop players show it; most browsers and phones play 4:4:4
  // H.264 not at all, and VP9's only in some browsers.
  bool fullChroma = false;
};

// A video of frames of 32-bit words 0x00RRGGBB, as B_RGB32 bitmaps hold
// them (the top byte is ignored), encoded as they are added through FFmpeg's
// libraries. The pixels are turned into BT.709 limited-range YUV (so
// tagged) and encoded at a quality at which rendered pictures look as
// given: that is a likeness, not the pixels themselves, and with 4:2:0 the
// colours of neighbouring pixels are shared, which blurs the colour (not
// the brightness) of one-pixel detail.
//
// H.264 in 4:2:0 needs even sides: an odd side gets one more column at the
// right or row at the bottom in padColor, and the caller should say so
// (Padded). VP9 takes any size as it is.
//
// The file is built in memory, at most kMaxFileBytes, and written whole at
// the end, atomically (io/output_file.h): so "-", standard output, takes
// either container complete (MP4 with its index at the front, for
// playing while it loads), and a failure leaves an existing file as it
// was. There is no loop flag in either container: players loop a video
// when told to.
class VideoWriterQF {
 public:
  static constexpr int kMaxSide = 16384;
  static constexpr size_t kMaxFileBytes = size_t{1} << 30;

  VideoWriterQF(VideoKindQF kind, int width, int height, VideoOptionsQF options);
  ~VideoWriterQF();
  VideoWriterQF(const VideoWriterQF&) = delete;
  VideoWriterQF& operator=(const VideoWriterQF&) = delete;

  // The kind that a file name's extension asks for (.mp4 or .webm, in any
  // case); false for any other.
  static bool KindOf(const std::string& path, VideoKindQF* kind);
  // The name of the FFmpeg encoder the kind uses.
  static const char* EncoderName(VideoKindQF kind);

  // Adds a frame of width x height pixels, rows rowPixels words apart. The
  // first opens the encoder. False with the reason in *error when the size
  // or rate is not one the video can hold, the encoder fails or the file
  // would pass kMaxFileBytes; the video has then failed.
  bool AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, std::string* error);
  // The same for a B_RGB32 bitmap of the video's size.
  bool AddFrame(const BBitmap& bitmap, std::string* error);

  // Ends the video (the encoder's last frames, the container's index) and
  // writes it to path: "-" is standard output. Frames cannot be added
  // after it; writing again writes the same bytes. False with the reason
  // in *error.
  bool Write(const std::string& path, std::string* error);
  // Write's steps: end the video, then its file's bytes.
  bool End(std::string* error);
  const std::vector<uint8_t>& Bytes() const;

  int FrameCount() const { return frames_; }
  // The size of the encoded picture: the frames' own, or one more where a
  // side is padded.
  int EncodedWidth() const;
  int EncodedHeight() const;
  bool Padded() const { return EncodedWidth() != width_ || EncodedHeight() != height_; }

 private:
  struct Codec;  // the libraries' objects

  bool Open(std::string* error);
  bool Encode(bool last, std::string* error);
  bool Fail(const std::string& what, int code, std::string* error);

  VideoKindQF kind_;
  int32_t width_;
  int32_t height_;
  VideoOptionsQF options_;
  std::unique_ptr<Codec> codec_;
  int frames_ = 0;
  bool failed_ = false;
  bool ended_ = false;
};
