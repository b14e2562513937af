// SPDX-License-Identifier: MIT
#pragma once

// The pictures qf render writes, decoded by the libraries themselves, for
// tests that compare their pixels.

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "platform/png/png_decoder.h"

using Frame = std::vector<uint32_t>;  // 0x00RRGGBB, row after row

// Filled by ReadGif, which appends to both vectors and so wants a fresh Gif. Every frame has width
// * height pixels, even where the file stores only the part that changed.
struct Gif {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colorMap;
  std::vector<Frame> frames;  // as a player shows them: whole
};

// Returns false, with *out untouched, when the file cannot be opened or read, or has no global
// colour map.
inline bool ReadGif(const std::string& path, Gif* out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) {
    DGifCloseFile(gif, &error);
    return false;
  }
  out->width = gif->SWidth;
  out->height = gif->SHeight;
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType& c = gif->SColorMap->Colors[i];
    // Red 0x12, green 0x34 and blue 0x56 pack to 0x123456, the layout of a Frame.
    out->colorMap.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
  }
  // One canvas serves all the frames, so a pixel that a frame does not cover or leaves transparent
  // keeps its earlier colour. Pixels not yet drawn are 0, black.
  Frame canvas(static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    // Without a graphics control block giflib sets TransparentColor to -1, which no raster index
    // equals, so every pixel is drawn.
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;
        // The raster is packed by the frame's own width, the canvas by the screen's. With Left 2,
        // Top 1 and a screen 10 wide, raster pixel (3, 0) lands at 1 * 10 + 5 = 15.
        canvas[static_cast<size_t>(d.Top + y) * static_cast<size_t>(gif->SWidth) +
               static_cast<size_t>(d.Left + x)] = out->colorMap[static_cast<size_t>(index)];
      }
    }
    out->frames.push_back(canvas);
  }
  DGifCloseFile(gif, &error);
  return true;
}

inline Frame ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const std::unique_ptr<BBitmap> bitmap(DecodePng(bytes.data(), bytes.size(), int64_t{1} << 24, &error));
  if (bitmap == nullptr) return {};
  Frame pixels;
  for (int32_t y = 0; y < bitmap->PixelHeight(); ++y) {
    // Rows are found by BytesPerRow, since a row may be padded beyond its pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(bitmap->Bits()) +
                                                        static_cast<size_t>(y) * bitmap->BytesPerRow());
    for (int32_t x = 0; x < bitmap->PixelWidth(); ++x) pixels.push_back(row[x] & 0xffffff);
  }
  return pixels;
}

// A PNG's width and height; false when it does not decode.
inline bool PngSize(const std::string& path, int* width, int* height) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const std::unique_ptr<BBitmap> bitmap(DecodePng(bytes.data(), bytes.size(), int64_t{1} << 26, &error));
  if (bitmap == nullptr) return false;
  *width = bitmap->PixelWidth();
  *height = bitmap->PixelHeight();
  return true;
}

// A PNG's pixels as 0xAARRGGBB words, alpha kept, read by libpng itself.
inline std::vector<uint32_t> ReadPngWords(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> words;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return words;
  // Set after the begin call, which fills in the format of the file and would overwrite an earlier
  // choice.
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  words.resize(static_cast<size_t>(image.width) * image.height);
  // A failed read gives an empty vector, as a failed open does.
  if (png_image_finish_read(&image, nullptr, words.data(), 0, nullptr) == 0) words.clear();
  png_image_free(&image);
  return words;
}
