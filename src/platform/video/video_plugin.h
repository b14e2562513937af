// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The video back end as a module that qf loads only when a run writes a
// video: FFmpeg's libraries and their encoders take some 150 MiB of address
// space to map, which every other run of qf - a thumbnail, a check - would
// otherwise pay. A plain C table, so that the module and qf share no C++
// objects (nor the file rules' state: the module hands back the file's
// bytes and qf writes them, with the rest of the run's outputs).
extern "C" {

// A table of another shape is refused.
inline constexpr int kQfVideoPluginVersion = 1;

struct QfVideo;

struct QfVideoApi {
  int version;
  // kind: 0 MP4 (H.264), 1 WebM (VP9); the rate frames / seconds a second;
  // padColor 0xRRGGBB; fullChroma: 4:4:4. Null only when out of memory.
  QfVideo* (*open)(int kind, int width, int height, int32_t rateFrames, int32_t rateSeconds,
                   uint32_t padColor, int fullChroma);
  // 1 on success, 0 with error() saying why.
  int (*addFrame)(QfVideo* video, const uint32_t* xrgbPixels, size_t rowPixels);
  // Ends the video; its file's bytes stay the video's until close.
  int (*end)(QfVideo* video, const uint8_t** bytes, size_t* size);
  const char* (*error)(const QfVideo* video);
  int (*encodedWidth)(const QfVideo* video);
  int (*encodedHeight)(const QfVideo* video);
  const char* (*encoderName)(int kind);
  void (*close)(QfVideo* video);
};

// What the module exports, by this name.
const QfVideoApi* qf_video_api();
}

inline constexpr const char* kQfVideoApiSymbol = "qf_video_api";
