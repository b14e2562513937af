// SPDX-License-Identifier: MIT
#pragma once

// A GIF as a player shows it, read back with giflib: every frame whole, drawn
// over what the frame before left, with each frame's disposal honoured (2
// clears its rectangle to transparent, as browsers do, 3 puts back what was
// under it).
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gif_reader {

// A pixel that shows nothing; every other is 0x00RRGGBB.
constexpr uint32_t kClear = 0xff000000u;

using Frame = std::vector<uint32_t>;  // row after row

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colorMap;  // the global one
  std::vector<Frame> frames;
  std::vector<int> delays;                   // centiseconds
  std::vector<int> disposals;                // DISPOSE_* of each frame
  std::vector<int> transparentIndices;       // of each frame, NO_TRANSPARENT_COLOR for none
  std::vector<std::vector<int>> rectangles;  // left, top, width, height of each frame as stored
  bool loopsForever = false;
  bool drawnOverThePrevious = true;  // every frame leaves the one before in place
};

inline bool LoopsForever(const SavedImage& first) {
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.Function == CONTINUE_EXT_FUNC_CODE &&
        next.ByteCount == 3)
      return next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
  }
  return false;
}

inline bool Decode(const std::string& path, Decoded* out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    DGifCloseFile(gif, &error);
    return false;
  }
  out->width = gif->SWidth;
  out->height = gif->SHeight;
  out->loopsForever = LoopsForever(gif->SavedImages[0]);
  for (int i = 0; gif->SColorMap != nullptr && i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType& c = gif->SColorMap->Colors[i];
    out->colorMap.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
  }
  const size_t width = static_cast<size_t>(gif->SWidth);
  Frame canvas(width * static_cast<size_t>(gif->SHeight), kClear);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    out->delays.push_back(control.DelayTime);
    out->disposals.push_back(control.DisposalMode);
    out->transparentIndices.push_back(control.TransparentColor);
    out->drawnOverThePrevious = out->drawnOverThePrevious && control.DisposalMode == DISPOSE_DO_NOT;
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    out->rectangles.push_back({d.Left, d.Top, d.Width, d.Height});
    const Frame before = canvas;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;
        const GifColorType& c = map->Colors[index];
        canvas[static_cast<size_t>(d.Top + y) * width + static_cast<size_t>(d.Left + x)] =
            uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    }
    out->frames.push_back(canvas);
    if (control.DisposalMode != DISPOSE_BACKGROUND && control.DisposalMode != DISPOSE_PREVIOUS) continue;
    for (int y = d.Top; y < d.Top + d.Height; ++y) {
      for (int x = d.Left; x < d.Left + d.Width; ++x) {
        const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
        canvas[at] = control.DisposalMode == DISPOSE_BACKGROUND ? kClear : before[at];
      }
    }
  }
  DGifCloseFile(gif, &error);
  return true;
}

}  // namespace gif_reader
