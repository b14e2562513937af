// SPDX-License-Identifier: MIT
// qf palette: the 8-bit colour map that a scene's "Color:" values and texel
// bytes index, listed as text or drawn as a swatch picture: a 16 x 16 grid of
// cells in index order, each cell filled with its colour and labelled with
// its index, row numbers down the left and column numbers across the top, so
// that the cell in row r and column c is index 16 r + c.
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "command.h"
#include "kit/bitmap.h"
#include "kit/color_map.h"
#include "platform/png/png_writer.h"

namespace {

// The swatch's layout, in pixels.
constexpr int32_t kGrid = 16;       // cells per row and rows of cells
constexpr int32_t kCellWidth = 32;  // a cell's inside, without its grid line
constexpr int32_t kCellHeight = 20;
constexpr int32_t kLeftMargin = 30;    // room for the row numbers
constexpr int32_t kTopMargin = 18;     // room for the column numbers
constexpr int32_t kOuterMargin = 4;    // white border on the right and at the bottom
constexpr int32_t kGlyphScale = 2;     // each font pixel drawn as 2 x 2
constexpr int32_t kCheckerSquare = 4;  // the transparent cell's checkerboard

constexpr int32_t kPitchX = kCellWidth + 1;
constexpr int32_t kPitchY = kCellHeight + 1;
constexpr int32_t kImageWidth = kLeftMargin + kGrid * kPitchX + 1 + kOuterMargin;
constexpr int32_t kImageHeight = kTopMargin + kGrid * kPitchY + 1 + kOuterMargin;

constexpr uint32_t kWhite = PackRgb32(255, 255, 255);
constexpr uint32_t kBlack = PackRgb32(0, 0, 0);
constexpr uint32_t kGridLine = PackRgb32(128, 128, 128);
constexpr uint32_t kCheckerLight = PackRgb32(255, 255, 255);
constexpr uint32_t kCheckerDark = PackRgb32(204, 204, 204);

// Digits 0 to 9 in a 3 x 5 font: one row to a byte, bit 2 the left column.
constexpr int32_t kGlyphWidth = 3;
constexpr int32_t kGlyphHeight = 5;
constexpr std::array<std::array<uint8_t, kGlyphHeight>, 10> kDigits = {{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 1, 1},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
}};
constexpr int32_t kDigitAdvance = (kGlyphWidth + 1) * kGlyphScale;

// The swatch being drawn: 32-bit pixels, row by row.
class Canvas {
 public:
  explicit Canvas(BBitmap& bitmap)
      : pixels_(static_cast<uint32_t*>(bitmap.Bits())), stride_(bitmap.BytesPerRow() / 4) {}

  void Fill(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t color) const {
    for (int32_t y = top; y < top + height; ++y) {
      for (int32_t x = left; x < left + width; ++x) pixels_[(y * stride_) + x] = color;
    }
  }

  // A number in the digit font; (left, top) is the first digit's corner.
  void Number(int32_t value, int32_t left, int32_t top, uint32_t color) const {
    const std::string digits = std::to_string(value);
    for (size_t i = 0; i < digits.size(); ++i) {
      const auto& glyph = kDigits[static_cast<size_t>(digits[i] - '0')];
      const int32_t x0 = left + (static_cast<int32_t>(i) * kDigitAdvance);
      for (int32_t row = 0; row < kGlyphHeight; ++row) {
        for (int32_t column = 0; column < kGlyphWidth; ++column) {
          if ((glyph[static_cast<size_t>(row)] >> (kGlyphWidth - 1 - column) & 1) == 0) continue;
          Fill(x0 + (column * kGlyphScale), top + (row * kGlyphScale), kGlyphScale, kGlyphScale, color);
        }
      }
    }
  }

 private:
  uint32_t* pixels_;
  int32_t stride_;
};

int32_t NumberWidth(int32_t value) {
  const auto digits = static_cast<int32_t>(std::to_string(value).size());
  return (digits * kDigitAdvance) - kGlyphScale;
}

constexpr int32_t kNumberHeight = kGlyphHeight * kGlyphScale;

// Black on light colours, white on dark ones (luma of ITU-R BT.601).
uint32_t LabelColor(uint32_t color) {
  const uint32_t red = (color >> 16) & 0xff;
  const uint32_t green = (color >> 8) & 0xff;
  const uint32_t blue = color & 0xff;
  return (299 * red) + (587 * green) + (114 * blue) >= 128000 ? kBlack : kWhite;
}

void DrawCell(const Canvas& canvas, int32_t index) {
  const int32_t left = kLeftMargin + ((index % kGrid) * kPitchX) + 1;
  const int32_t top = kTopMargin + ((index / kGrid) * kPitchY) + 1;
  uint32_t label = kBlack;
  if (index == B_TRANSPARENT_MAGIC_CMAP8) {
    // The transparent index shows whatever lies beneath: a checkerboard.
    for (int32_t y = 0; y < kCellHeight; y += kCheckerSquare) {
      for (int32_t x = 0; x < kCellWidth; x += kCheckerSquare) {
        const bool light = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
        canvas.Fill(left + x, top + y, kCheckerSquare, kCheckerSquare, light ? kCheckerLight : kCheckerDark);
      }
    }
  } else {
    const uint32_t color = kSystemColorMap[static_cast<size_t>(index)];
    canvas.Fill(left, top, kCellWidth, kCellHeight, color);
    label = LabelColor(color);
  }
  canvas.Number(index, left + ((kCellWidth - NumberWidth(index)) / 2),
                top + ((kCellHeight - kNumberHeight) / 2), label);
}

void DrawSwatch(BBitmap& bitmap) {
  const Canvas canvas(bitmap);
  canvas.Fill(0, 0, kImageWidth, kImageHeight, kWhite);
  // The grid lines, then the cells inside them.
  canvas.Fill(kLeftMargin, kTopMargin, (kGrid * kPitchX) + 1, (kGrid * kPitchY) + 1, kGridLine);
  for (int32_t index = 0; index < kGrid * kGrid; ++index) DrawCell(canvas, index);
  for (int32_t i = 0; i < kGrid; ++i) {
    const int32_t columnLeft = kLeftMargin + (i * kPitchX) + 1;
    canvas.Number(i, columnLeft + ((kCellWidth - NumberWidth(i)) / 2), (kTopMargin - kNumberHeight) / 2,
                  kBlack);
    const int32_t rowTop = kTopMargin + (i * kPitchY) + 1;
    canvas.Number(i, (kLeftMargin - NumberWidth(i)) / 2, rowTop + ((kCellHeight - kNumberHeight) / 2),
                  kBlack);
  }
}

int WriteSwatch(const std::string& path) {
  const BRect frame(0, 0, kImageWidth - 1, kImageHeight - 1);
  const auto bitmap = std::make_unique<BBitmap>(frame, B_RGB32);
  DrawSwatch(*bitmap);
  std::string error;
  if (!WritePng(*bitmap, path.c_str(), &error)) {
    std::cerr << "qf palette: " << path << ": cannot write the PNG: " << error << '\n';
    return 2;
  }
  return 0;
}

// One line per index: INDEX #RRGGBB, and "255 transparent".
int ListColors() {
  for (uint32_t index = 0; index < 256; ++index) {
    if (index == B_TRANSPARENT_MAGIC_CMAP8) {
      std::cout << index << " transparent\n";
      continue;
    }
    const uint32_t color = kSystemColorMap[index];
    char line[32];
    static_cast<void>(std::snprintf(line, sizeof line, "%u #%02X%02X%02X\n", index, (color >> 16) & 0xffu,
                                    (color >> 8) & 0xffu, color & 0xffu));
    std::cout << line;
  }
  std::cout.flush();
  return std::cout ? 0 : 2;
}

}  // namespace

void AddPaletteCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto png = std::make_shared<std::string>();
  CLI::App* app = qf.add_subcommand("palette", "List the 8-bit colour map, or draw it as a swatch picture");
  app->add_option("--png", *png,
                  "Write the swatch as PNG: a 16 x 16 grid of cells in index order, each labelled\n"
                  "with its index (row r, column c is index 16 r + c); \"-\" is standard output");
  app->footer(
      "Without --png, prints one line per index: INDEX #RRGGBB, and 255 as transparent.\n"
      "0..215 are a 6 x 6 x 6 colour cube (index 36 r + 6 g + b, each level 51 apart), 216..254 a\n"
      "grey ramp, 255 the transparent index.\n"
      "Exit status: 0 success, 2 the PNG cannot be written.\n");
  commands.push_back({app, [png] { return png->empty() ? ListColors() : WriteSwatch(*png); }});
}
