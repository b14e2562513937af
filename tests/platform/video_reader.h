// SPDX-License-Identifier: MIT
#pragma once

// A video as a player shows it, read back with libavformat and libavcodec:
// the stream's description and every frame, turned back into 0x00RRGGBB
// words by swscale with the colours the stream is tagged with.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace video_reader {

using Frame = std::vector<uint32_t>;  // row after row

// The container, codec, rate and time base come from the stream; the size, pixel format and colour
// tags come from decoded frames, the last one winning. Entry i of times belongs to entry i of
// frames.
struct Decoded {
  std::string container;  // the demuxer's names
  AVCodecID codec = AV_CODEC_ID_NONE;
  int width = 0;
  int height = 0;
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVRational frameRate{0, 1};  // the stream's average
  AVRational timeBase{0, 1};
  std::vector<Frame> frames;
  std::vector<int64_t> times;  // of each frame, in timeBase
};

// Frames are appended, so pass a fresh Decoded. After a false return it may be partly filled.
inline bool Decode(const std::string& path, Decoded* out) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(format, nullptr) >= 0;
  // A negative index means no video stream was found, and the decoding steps below are then
  // skipped.
  const int index = ok ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  ok = index >= 0;
  AVCodecContext* context = nullptr;
  if (ok) {
    const AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    context = avcodec_alloc_context3(decoder);
    // The stream's parameters must be copied into the context before the decoder is opened.
    ok = decoder != nullptr && context != nullptr &&
         avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
         avcodec_open2(context, decoder, nullptr) >= 0;
    out->container = format->iformat->name;
    out->codec = stream->codecpar->codec_id;
    out->frameRate = stream->avg_frame_rate;
    out->timeBase = stream->time_base;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  const auto receive = [&]() {
    // One packet may yield no frame or several, so this takes frames until the decoder returns a
    // negative code, as it does when it wants more input or is drained.
    while (avcodec_receive_frame(context, frame) >= 0) {
      out->width = frame->width;
      out->height = frame->height;
      out->pixels = static_cast<AVPixelFormat>(frame->format);
      out->colorspace = frame->colorspace;
      out->range = frame->color_range;
      // The scaler is built from the first frame and reused, so size, format and colour tags must
      // stay the same throughout the stream.
      if (scaler == nullptr) {
        scaler = sws_getContext(frame->width, frame->height, out->pixels, frame->width, frame->height,
                                AV_PIX_FMT_RGB32, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                nullptr, nullptr);
        const int matrix = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        // The source range follows the frame's tag, while the RGB output is full range. Brightness
        // 0 with contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed point, leaves the
        // picture unadjusted.
        sws_setColorspaceDetails(scaler, sws_getCoefficients(matrix), frame->color_range == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
      }
      Frame rgb(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height));
      uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
      const int strides[1] = {frame->width * 4};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      // RGB32 keeps alpha in the top byte; clearing it lets callers compare plain 0x00RRGGBB
      // words.
      for (uint32_t& pixel : rgb) pixel &= 0xffffffu;
      out->frames.push_back(rgb);
      out->times.push_back(frame->best_effort_timestamp);
    }
  };
  while (ok && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) ok = avcodec_send_packet(context, packet) >= 0;
    // The packet is reused, so its data is released after each read, including for packets of
    // other streams.
    av_packet_unref(packet);
    if (ok) receive();
  }
  if (ok) {
    // A null packet starts draining: frames the decoder still holds back, for reordering for
    // instance, come out now and would otherwise be missing from the end.
    avcodec_send_packet(context, nullptr);
    receive();
  }
  // Failures after the file is opened also pass through here; these calls accept pointers that are
  // still null.
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return ok;
}

}  // namespace video_reader
