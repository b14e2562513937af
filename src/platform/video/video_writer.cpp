// SPDX-License-Identifier: MIT
#include "platform/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "kit/bitmap.h"
#include "platform/video/memory_output.h"

namespace {

// What each kind is made with: the container, the encoder and its options.
// Both encoders aim at a constant quality, not a bit rate: one at which
// rendered pictures with sharp edges and flat colours look as given.
struct Recipe {
  const char* container;
  const char* encoder;
  const char* description;  // for messages
  // Name and value pairs for the encoder, then null.
  const char* const* encoderOptions;
  const char* const* muxerOptions;
};

// The two qualities below were chosen on a turning figure of flat colours
// with hard edges and three-pixel dots, 481 x 361: at 4:4:4 both come
// back at some 47.5 dB of PSNR (x264 at 18, the usual "visually lossless"
// of filmed video, gives 43.5 and its worst pixels 159 off), and at 4:2:0
// the shared colour, not the encoder, bounds the likeness at about 34 dB.
//
// x264: constant rate factor 12 at its medium preset, tuned for animation
// (deblocking and references suited to flat areas).
constexpr const char* kH264Options[] = {"preset", "medium", "crf", "12", "tune", "animation", nullptr};
// The index at the front, so that a browser plays the file while it loads.
constexpr const char* kMp4Options[] = {"movflags", "+faststart", nullptr};
// libvpx's VP9 at constant quality 16 (with a bit rate of 0 the crf is the
// only target), its "good" deadline at speed 4, rows in parallel.
constexpr const char* kVp9Options[] = {"crf", "16",     "deadline", "good", "cpu-used",
                                       "4",   "row-mt", "1",        nullptr};
constexpr const char* kNoOptions[] = {nullptr};

const Recipe& RecipeOf(VideoKindQF kind) {
  static const Recipe kMp4{"mp4", "libx264", "H.264", kH264Options, kMp4Options};
  static const Recipe kWebm{"webm", "libvpx-vp9", "VP9", kVp9Options, kNoOptions};
  return kind == VideoKindQF::kMp4 ? kMp4 : kWebm;
}

// How RGB becomes YUV of the same size, in which 4:2:0 resamples only the
// colour: each 2 x 2 block's from its own four pixels (an area filter),
// so that pixels doubled by an upscale keep their colours.
constexpr int kScaleFlags = SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP | SWS_BITEXACT;

// The library's last error message on this thread; its other messages
// are not shown.
thread_local std::string lastLibraryError;

extern "C" void KeepLastError(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 0;
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
  std::string text = line;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.pop_back();
  lastLibraryError = text;
}

void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(KeepLastError); });
}

void AddOptions(AVDictionary** dictionary, const char* const* options) {
  for (const char* const* option = options; *option != nullptr; option += 2)
    av_dict_set(dictionary, option[0], option[1], 0);
}

}  // namespace

struct VideoWriterQF::Codec {
  Codec() : output(kMaxFileBytes) {}
  ~Codec() { Close(); }
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;

  // Frees all but the file.
  void Close() {
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    if (format != nullptr) {
      format->pb = nullptr;  // the memory's own
      avformat_free_context(format);
      format = nullptr;
    }
  }

  MemoryOutputQF output;
  AVFormatContext* format = nullptr;
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint32_t> padded;  // a frame with its padding
};

VideoWriterQF::VideoWriterQF(VideoKindQF kind, int width, int height, VideoOptionsQF options)
    : kind_(kind), width_(width), height_(height), options_(options) {}

VideoWriterQF::~VideoWriterQF() = default;

bool VideoWriterQF::KindOf(const std::string& path, VideoKindQF* kind) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "mp4")
    *kind = VideoKindQF::kMp4;
  else if (extension == "webm")
    *kind = VideoKindQF::kWebm;
  else
    return false;
  return true;
}

const char* VideoWriterQF::EncoderName(VideoKindQF kind) {
  return RecipeOf(kind).encoder;
}

int VideoWriterQF::EncodedWidth() const {
  const bool even = kind_ == VideoKindQF::kMp4 && !options_.fullChroma;
  return even && width_ % 2 != 0 ? width_ + 1 : width_;
}

int VideoWriterQF::EncodedHeight() const {
  const bool even = kind_ == VideoKindQF::kMp4 && !options_.fullChroma;
  return even && height_ % 2 != 0 ? height_ + 1 : height_;
}

bool VideoWriterQF::Fail(const std::string& what, int code, std::string* error) {
  failed_ = true;
  if (codec_ != nullptr && codec_->output.Overflowed()) {
    *error = "the video would be larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  *error = what + ": " + (lastLibraryError.empty() ? std::string(text) : lastLibraryError);
  lastLibraryError.clear();
  return false;
}

bool VideoWriterQF::Open(std::string* error) {
  const Recipe& recipe = RecipeOf(kind_);
  if (width_ < 1 || height_ < 1 || EncodedWidth() > kMaxSide || EncodedHeight() > kMaxSide) {
    *error = "a video cannot be " + std::to_string(width_) + " x " + std::to_string(height_) +
             " pixels: each side is 1 to " + std::to_string(kMaxSide);
    return false;
  }
  if (!options_.rate.IsValid()) {
    *error =
        "the frame rate must be a ratio of two whole numbers 1 to " + std::to_string(FrameRateQF::kMaxTerm);
    return false;
  }
  QuietLibrary();
  const AVCodec* encoder = avcodec_find_encoder_by_name(recipe.encoder);
  if (encoder == nullptr) {
    *error = std::string("this FFmpeg has no ") + recipe.encoder + " encoder for " + recipe.description;
    return false;
  }
  codec_ = std::make_unique<Codec>();
  Codec& c = *codec_;
  int status = avformat_alloc_output_context2(&c.format, nullptr, recipe.container, nullptr);
  if (status < 0)
    return Fail(std::string("cannot make the ") + recipe.container + " container", status, error);
  c.stream = avformat_new_stream(c.format, nullptr);
  c.context = avcodec_alloc_context3(encoder);
  c.frame = av_frame_alloc();
  c.packet = av_packet_alloc();
  if (c.stream == nullptr || c.context == nullptr || c.frame == nullptr || c.packet == nullptr ||
      c.output.Writer() == nullptr)
    return Fail("cannot set up the encoder", AVERROR(ENOMEM), error);

  AVCodecContext* context = c.context;
  const AVPixelFormat pixels = options_.fullChroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
  context->width = EncodedWidth();
  context->height = EncodedHeight();
  context->pix_fmt = pixels;
  context->time_base = {options_.rate.seconds, options_.rate.frames};
  context->framerate = {options_.rate.frames, options_.rate.seconds};
  context->sample_aspect_ratio = {1, 1};
  context->bit_rate = 0;
  context->thread_count = 0;  // as many as the machine has
  context->color_range = AVCOL_RANGE_MPEG;
  context->colorspace = AVCOL_SPC_BT709;
  context->color_primaries = AVCOL_PRI_BT709;
  context->color_trc = AVCOL_TRC_BT709;
  if ((c.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* encoderOptions = nullptr;
  AddOptions(&encoderOptions, recipe.encoderOptions);
  status = avcodec_open2(context, encoder, &encoderOptions);
  av_dict_free(&encoderOptions);
  if (status < 0)
    return Fail(std::string("cannot open the ") + recipe.description + " encoder", status, error);
  status = avcodec_parameters_from_context(c.stream->codecpar, context);
  if (status < 0) return Fail("cannot set up the stream", status, error);
  c.stream->time_base = context->time_base;
  c.stream->avg_frame_rate = context->framerate;
  c.stream->sample_aspect_ratio = context->sample_aspect_ratio;

  // RGB to BT.709 limited-range YUV, tagged so.
  c.scaler = sws_getContext(context->width, context->height, AV_PIX_FMT_RGB32, context->width,
                            context->height, pixels, kScaleFlags, nullptr, nullptr, nullptr);
  if (c.scaler == nullptr) return Fail("cannot set up the colour conversion", AVERROR(EINVAL), error);
  sws_setColorspaceDetails(c.scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                           sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  c.frame->format = pixels;
  c.frame->width = context->width;
  c.frame->height = context->height;
  status = av_frame_get_buffer(c.frame, 0);
  if (status < 0) return Fail("cannot set up the frames", status, error);

  c.format->flags |= AVFMT_FLAG_BITEXACT;  // the same frames, the same bytes
  c.output.Attach(c.format);
  AVDictionary* muxerOptions = nullptr;
  AddOptions(&muxerOptions, recipe.muxerOptions);
  status = avformat_write_header(c.format, &muxerOptions);
  av_dict_free(&muxerOptions);
  if (status < 0) return Fail(std::string("cannot start the ") + recipe.container + " file", status, error);
  if (Padded())
    c.padded.assign(static_cast<size_t>(context->width) * static_cast<size_t>(context->height),
                    options_.padColor);
  return true;
}

bool VideoWriterQF::AddFrame(const BBitmap& bitmap, std::string* error) {
  if (bitmap.ColorSpace() != B_RGB32 || bitmap.PixelWidth() != width_ || bitmap.PixelHeight() != height_) {
    *error =
        "the frame is not a " + std::to_string(width_) + " x " + std::to_string(height_) + " 32-bit bitmap";
    return false;
  }
  return AddFrame(static_cast<const uint32_t*>(bitmap.Bits()),
                  static_cast<size_t>(bitmap.BytesPerRow()) / sizeof(uint32_t), error);
}

bool VideoWriterQF::AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, std::string* error) {
  if (ended_ || failed_) {
    *error = ended_ ? "the video has been written" : "the video has failed";
    return false;
  }
  if (rowPixels < static_cast<size_t>(width_)) {
    *error = "the frame's rows are shorter than its width";
    return false;
  }
  if (codec_ == nullptr && !Open(error)) {
    failed_ = true;
    return false;
  }
  Codec& c = *codec_;
  const uint32_t* source = xrgbPixels;
  size_t stride = rowPixels;
  if (Padded()) {
    // The frame within its padding, which stays as it was set.
    const size_t encodedWidth = static_cast<size_t>(EncodedWidth());
    for (size_t y = 0; y < static_cast<size_t>(height_); ++y)
      std::copy_n(xrgbPixels + y * rowPixels, width_, c.padded.data() + y * encodedWidth);
    source = c.padded.data();
    stride = encodedWidth;
  }
  int status = av_frame_make_writable(c.frame);
  if (status < 0) return Fail("cannot make a frame", status, error);
  const auto* bytes = reinterpret_cast<const uint8_t*>(source);
  const int strideBytes = static_cast<int>(stride * sizeof(uint32_t));
  sws_scale(c.scaler, &bytes, &strideBytes, 0, EncodedHeight(), c.frame->data, c.frame->linesize);
  c.frame->pts = frames_;
  if (!Encode(false, error)) return false;
  ++frames_;
  return true;
}

// Hands the frame (or, last, the end) to the encoder and what it gives
// back to the muxer.
bool VideoWriterQF::Encode(bool last, std::string* error) {
  Codec& c = *codec_;
  const char* description = RecipeOf(kind_).description;
  int status = avcodec_send_frame(c.context, last ? nullptr : c.frame);
  if (status < 0) return Fail(std::string("the ") + description + " encoder failed", status, error);
  for (;;) {
    status = avcodec_receive_packet(c.context, c.packet);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return Fail(std::string("the ") + description + " encoder failed", status, error);
    av_packet_rescale_ts(c.packet, c.context->time_base, c.stream->time_base);
    c.packet->stream_index = c.stream->index;
    status = av_interleaved_write_frame(c.format, c.packet);
    if (status < 0) return Fail("cannot write the video", status, error);
  }
}

bool VideoWriterQF::Write(const std::string& path, std::string* error) {
  if (!End(error)) return false;
  const std::vector<uint8_t>& bytes = Bytes();
  return io::WriteFile(path, bytes.data(), bytes.size(), error);
}

const std::vector<uint8_t>& VideoWriterQF::Bytes() const {
  return codec_->output.Bytes();
}

bool VideoWriterQF::End(std::string* error) {
  if (failed_) {
    *error = "the video has failed";
    return false;
  }
  if (!ended_) {
    if (frames_ == 0) {
      *error = "no frames to write";
      return false;
    }
    if (!Encode(true, error)) return false;
    const int status = av_write_trailer(codec_->format);
    if (status < 0) return Fail("cannot end the video", status, error);
    codec_->Close();
    ended_ = true;
  }
  return true;
}
