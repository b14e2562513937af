// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_rate.h"

class BBitmap;

// The frames of an animation as one PNG of columns x rows cells, each a
// frame's size, filled row after row from the top left, and beside it a
// JSON of the frames' rectangles as sprite tools read it (the "array"
// form: a "frames" array of {"filename", "frame": {x, y, w, h}, ...,
// "duration" in ms} and a "meta" with "image", "size" and "format").
//
// The sheet is RGB when every cell holds a frame and no pixel is
// transparent, RGBA otherwise: transparent pixels and the unused cells have
// alpha 0, every other pixel alpha 255. Each frame's duration follows the
// rate by the rule of frame_rate.h, so that they add up. Upscaling is the
// caller's: frames are taken at their size.
//
// What is held is the sheet, 4 bytes a pixel, at most kMaxSheetBytes.
class SpriteSheetQF {
 public:
  static constexpr size_t kMaxSheetBytes = size_t{1} << 30;

  SpriteSheetQF(int cellWidth, int cellHeight, int columns, int rows, FrameRateQF rate);

  // Adds a frame of cellWidth x cellHeight pixels (0x00RRGGBB words, the
  // top byte ignored), rows rowPixels words apart, with its transparency:
  // cellWidth x cellHeight bytes, row after row, non-zero where the pixel
  // shows nothing; null when every pixel shows its colour. The first
  // frame sets the sheet up. False with the reason in *error when the
  // sheet is full, too large or its rate none.
  bool AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, const uint8_t* transparent, std::string* error);
  // The same for a B_RGB32 bitmap of the cells' size.
  bool AddFrame(const BBitmap& bitmap, const uint8_t* transparent, std::string* error);

  // Writes the PNG to pngPath and the JSON to jsonPath, each atomically
  // (io/output_file.h), both complete before either is put in place, so
  // that a failure in writing leaves both files as they were. The JSON
  // names the image by its path from the JSON's folder and each frame as
  // the image's name without its extension, "_" and its number. False
  // with the reason in *error; neither may be "-".
  bool Write(const std::string& pngPath, const std::string& jsonPath, std::string* error) const;

  // The JSON that goes beside a sheet: its path with ".json" in place of
  // its extension.
  static std::string JsonPathFor(const std::string& pngPath);

  int FrameCount() const { return frames_; }
  int SheetWidth() const { return cellWidth_ * columns_; }
  int SheetHeight() const { return cellHeight_ * rows_; }

  // The JSON itself, for imagePath the image's path from the JSON's folder.
  std::string Json(const std::string& imagePath, const std::string& frameStem) const;

 private:
  int32_t cellWidth_;
  int32_t cellHeight_;
  int32_t columns_;
  int32_t rows_;
  FrameRateQF rate_;
  int frames_ = 0;
  bool transparent_ = false;     // some pixel of a frame is
  std::vector<uint32_t> sheet_;  // 0xAARRGGBB, once the first frame came
};
