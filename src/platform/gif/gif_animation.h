// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_rate.h"
#include "platform/gif/color_table.h"
#include "platform/gif/gif_palette.h"

class BBitmap;
struct GifFileType;

// What a GIF maker may choose besides the frames.
struct GifOptionsQF {
  // How fast the frames follow each other, from one in 655.35 seconds (a
  // delay's 16 bits of centiseconds) to 50 a second (players show shorter
  // delays as 10 centiseconds). Each delay is whole centiseconds by the rule
  // of frame_rate.h: 30 a second alternate 3, 4, 3 and 30 frames last 1 s.
  FrameRateQF rate{50, 1};
  // The file's colours, 0xRRGGBB, 1 to 256 of them in their order: each
  // pixel shows the nearest (squared RGB distance, the lower index on a
  // tie), so that colours of the palette are shown exactly. Empty: the
  // palette is chosen from the frames as described below.
  std::vector<uint32_t> palette;
};

// An animated GIF that loops forever, built frame by frame and written at
// the end, because its one palette is chosen over all the frames.
//
// Frames are 32-bit words 0x00RRGGBB, as B_RGB32 bitmaps hold them (the top
// byte is ignored). When all the frames' colours number 256 or fewer the
// palette is exactly those colours and the file shows every pixel as it was
// given; otherwise libimagequant chooses 255 colours over all of them and
// each pixel is shown as the nearest of these, without dithering, so that
// what stands still stays still.
//
// What is held: the last frame whole (4 bytes a pixel), the first frame,
// and for each later frame only the rectangle in which it differs from the
// one before (4 bytes a pixel), at most maxHeldBytes in all: the demo's
// 360 turns hold some 14 MiB. Writing adds a table of the distinct colours
// (at most 16 bytes each up to a million of them, 66 MiB past that), the
// quantiser's own histogram of at most 2^17 colours, and two frames of
// palette indices (three with transparent pixels, and a frame of words
// while a frame with its transparency is added); the file is streamed to
// its temporary name in 64 KiB blocks, never built in memory.
//
// In the file, each frame after the first is the smallest rectangle whose
// indices changed, with the unchanged pixels in it transparent, drawn over
// the frame before: decoded, every frame is whole and exact up to the
// palette.
//
// Pixels may be given as transparent (a mask beside the frame). Then the
// palette keeps an index for them (255 colours are taken exactly, more are
// quantised to 255) and that index shows nothing in every frame: a frame
// after which some pixel turns transparent is disposed of (its rectangle,
// grown to hold those pixels, cleared to transparent, as players do for
// disposal 2), and the next frame draws again whatever of that rectangle it
// shows. Every other frame is drawn over the one before, as without
// transparency. A GIF without transparent pixels and without options is
// the same file, byte for byte, whichever way it was made.
class GifAnimationQF {
 public:
  static constexpr size_t kMaxHeldBytes = size_t{512} << 20;
  static constexpr int kMaxSide = 65535;  // the format's 16-bit sizes

  // delayCentiseconds: how long each frame shows, 0 to 65535 (players show
  // 0 and 1 as 10). maxHeldBytes: what AddFrame may hold.
  GifAnimationQF(int width, int height, int delayCentiseconds, size_t maxHeldBytes = kMaxHeldBytes);
  // With the options of a GIF maker; the first AddFrame refuses options
  // that CheckOptions refuses.
  GifAnimationQF(int width, int height, GifOptionsQF options, size_t maxHeldBytes = kMaxHeldBytes);

  // False with the reason in *error when a GIF cannot be made so.
  static bool CheckOptions(const GifOptionsQF& options, std::string* error);

  // Adds a frame of width x height pixels, rows rowPixels words apart. False
  // with the reason in *error when the size is not one a GIF can hold, the
  // options are not, or the frames would need more than maxHeldBytes.
  bool AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, std::string* error);
  // The same with the frame's transparency: width x height bytes, row after
  // row, non-zero where the pixel shows nothing; null when every pixel
  // shows its colour.
  bool AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, const uint8_t* transparent, std::string* error);
  // The same for a B_RGB32 bitmap of the animation's size.
  bool AddFrame(const BBitmap& bitmap, std::string* error);
  bool AddFrame(const BBitmap& bitmap, const uint8_t* transparent, std::string* error);

  // Writes the frames added so far to path atomically (io/output_file.h):
  // "-" is standard output, and on failure an existing file is as it was.
  // False with the reason in *error (the system's text for a failed write;
  // running out of memory is a message too). Stops early, with
  // "interrupted", when io::InterruptRequested().
  bool Write(const std::string& path, std::string* error) const;

  int FrameCount() const { return static_cast<int>(changes_.size()); }
  size_t HeldBytes() const { return held_.size() * sizeof(uint32_t); }

 private:
  // A rectangle of the canvas.
  struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  // What the frames' loop works in: the palette indices a player shows
  // after each frame, those of one change, and one line of the file; with
  // transparent pixels also the whole frame's indices, and the box that
  // the frame before cleared when it was disposed of.
  struct FrameBuffers {
    std::vector<uint8_t> canvas;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> line;
    std::vector<uint8_t> frame;
    Box cleared;
  };

  // What AddFrame holds for a transparent pixel: no colour has its bit.
  static constexpr uint32_t kTransparentWord = 0x01000000u;

  bool Hold(const uint32_t* words, size_t rowPixels, uint32_t keep, std::string* error);
  int Delay(size_t frame) const;
  // The box of the width x height pixels in which two grids of indices
  // differ, each rows its stride apart; empty when they are the same.
  static Box DifferingBox(const uint8_t* now, size_t nowStride, const uint8_t* shown, size_t shownStride,
                          int32_t width, int32_t height);
  // The smallest box that holds both; an empty box adds nothing.
  static Box Union(const Box& a, const Box& b);

  // Write's steps: count the colours, choose the palette, write the header,
  // then each frame.
  bool WriteFrames(const std::string& path, std::string* error) const;
  ColorTableQF CountColors() const;
  bool PutFrame(GifFileType* gif, size_t frame, const ColorTableQF& table, const GifPaletteQF& palette,
                FrameBuffers& buffers) const;
  bool PutClearableFrame(GifFileType* gif, size_t frame, const ColorTableQF& table,
                         const GifPaletteQF& palette, FrameBuffers& buffers) const;

  // The rectangle of a frame that differs from the frame before (the whole
  // first frame), and where its pixels start in held_. Empty when nothing
  // changed.
  struct Change {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t offset = 0;
  };

  int32_t width_;
  int32_t height_;
  int32_t delay_;
  bool withOptions_;
  GifOptionsQF options_;      // with their rate in place of delay_
  bool transparent_ = false;  // some pixel held is transparent
  size_t maxHeldBytes_;
  std::vector<uint32_t> masked_;    // a frame with its transparency, while it is added
  std::vector<uint32_t> previous_;  // the last frame added, 0x00RRGGBB
  std::vector<uint32_t> held_;      // the changes' pixels, one after another
  std::vector<Change> changes_;
};
