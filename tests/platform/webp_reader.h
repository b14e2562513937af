// SPDX-License-Identifier: MIT
#pragma once

// An animated WebP as a player shows it, read back with libwebp's demuxer:
// every frame whole, 0xAARRGGBB, with the time it ends.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/frame_rate.h"

namespace webp_reader {

using Frame = std::vector<uint32_t>;  // row after row

struct Decoded {
  int width = 0;
  int height = 0;
  bool animated = false;  // the file's own flag: a still image has none
  int loopCount = -1;     // 0: forever
  std::vector<Frame> frames;
  std::vector<int> ends;  // milliseconds
};

inline bool Decode(const std::string& path, Decoded* out) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &features) !=
      VP8_STATUS_OK)
    return false;
  out->animated = features.has_animation != 0;
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) return false;
  options.color_mode = MODE_BGRA;  // 0xAARRGGBB words on a little-endian machine
  const WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return false;
  WebPAnimInfo info;
  bool ok = WebPAnimDecoderGetInfo(decoder, &info) != 0;
  if (ok) {
    out->width = static_cast<int>(info.canvas_width);
    out->height = static_cast<int>(info.canvas_height);
    out->loopCount = static_cast<int>(info.loop_count);
  }
  while (ok && WebPAnimDecoderHasMoreFrames(decoder) != 0) {
    uint8_t* canvas = nullptr;
    int end = 0;
    ok = WebPAnimDecoderGetNext(decoder, &canvas, &end) != 0;
    if (!ok) break;
    Frame frame(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
    std::memcpy(frame.data(), canvas, frame.size() * sizeof(uint32_t));
    out->frames.push_back(frame);
    out->ends.push_back(end);
  }
  WebPAnimDecoderDelete(decoder);
  return ok;
}

// The frame shown at the start of each of count frames at rate, by time: a
// frame the encoder merged into the one before is found again, and a still
// image is every frame. Empty when the file's times do not cover them.
inline std::vector<Frame> FramesByTime(const Decoded& decoded, FrameRateQF rate, int count) {
  if (!decoded.animated && decoded.frames.size() == 1) return std::vector<Frame>(count, decoded.frames[0]);
  std::vector<Frame> frames;
  size_t shown = 0;
  for (int k = 0; k < count; ++k) {
    const int64_t start = rate.Start(k, 1000);
    while (shown < decoded.ends.size() && decoded.ends[shown] <= start) ++shown;
    if (shown == decoded.frames.size()) return {};
    frames.push_back(decoded.frames[shown]);
  }
  return frames;
}

}  // namespace webp_reader
