// SPDX-License-Identifier: MIT
// The video back end's table for qf (video_plugin.h).
#include "platform/video/video_plugin.h"

#include <new>
#include <string>

#include "platform/video/video_writer.h"

// Puts a video writer behind a table of plain functions, with this struct as the opaque handle
// that pairs the writer with its latest error text. Open makes the handle, AddFrame and End drive
// the writer and turn its outcome into 1 or 0, and Close frees the handle together with the bytes
// and text it has lent out.
struct QfVideo {
  QfVideo(VideoKindQF kind, int width, int height, const VideoOptionsQF& options)
      : writer(kind, width, height, options) {}
  VideoWriterQF writer;
  std::string error;
};

namespace {

// Any value other than 1 is taken as MP4.
VideoKindQF KindOf(int kind) {
  return kind == 1 ? VideoKindQF::kWebm : VideoKindQF::kMp4;
}

QfVideo* Open(int kind, int width, int height, int32_t rateFrames, int32_t rateSeconds, uint32_t padColor,
              int fullChroma) {
  VideoOptionsQF options;
  options.rate = {rateFrames, rateSeconds};
  options.padColor = padColor;
  options.fullChroma = fullChroma != 0;
  // The writer checks the size and rate at its first frame, so bad values show up as a failed
  // AddFrame, not as null here.
  return new (std::nothrow) QfVideo(KindOf(kind), width, height, options);
}

int AddFrame(QfVideo* video, const uint32_t* pixels, size_t rowPixels) {
  try {
    // An allocation failure is caught here and becomes an error text, so that it does not cross
    // the C interface as an exception.
    return video->writer.AddFrame(pixels, rowPixels, &video->error) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    video->error = "out of memory for the video";
    return 0;
  }
}

int End(QfVideo* video, const uint8_t** bytes, size_t* size) {
  try {
    if (!video->writer.End(&video->error)) return 0;
  } catch (const std::bad_alloc&) {
    video->error = "out of memory for the video";
    return 0;
  }
  *bytes = video->writer.Bytes().data();
  *size = video->writer.Bytes().size();
  return 1;
}

// The pointer is into the handle's own string, so a later failure may change or invalidate it.
const char* Error(const QfVideo* video) {
  return video->error.c_str();
}
int EncodedWidth(const QfVideo* video) {
  return video->writer.EncodedWidth();
}
int EncodedHeight(const QfVideo* video) {
  return video->writer.EncodedHeight();
}
const char* EncoderName(int kind) {
  return VideoWriterQF::EncoderName(KindOf(kind));
}
void Close(QfVideo* video) {
  delete video;
}

// The entries are matched by position and must keep the order of the fields in QfVideoApi.
constexpr QfVideoApi kApi = {kQfVideoPluginVersion, Open,          AddFrame,    End,  Error,
                             EncodedWidth,          EncodedHeight, EncoderName, Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const QfVideoApi* qf_video_api() {
  return &kApi;
}
