// SPDX-License-Identifier: MIT
#include "platform/png/sprite_sheet.h"

#include <filesystem>
#include <new>
#include <string>

#include "io/output_file.h"
#include "kit/bitmap.h"
#include "platform/png/png_writer.h"

namespace {

// Collects equally sized animation frames into one sheet in memory and writes it as a PNG with a
// JSON list of the frames' rectangles. The first AddFrame checks the dimensions and rate and
// allocates the sheet; each successful call copies its pixels into the next cell and counts the
// frame. Write needs at least one frame, builds the JSON from that count and the cell size, and
// streams the sheet through EncodePngWords into an output file. The record of transparent pixels
// kept while copying decides, with the number of unused cells, whether the PNG carries alpha.
constexpr uint32_t kOpaque = 0xff000000u;
constexpr int64_t kMilliseconds = 1000;

// A string as JSON writes it, quoted.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Rectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
  return "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) +
         ", \"h\": " + std::to_string(h) + "}";
}

std::string Size(int32_t w, int32_t h) {
  return "{\"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) + "}";
}

// The PNG's bytes go straight to its temporary file.
bool WriteToFile(void* context, const unsigned char* data, size_t size) {
  return static_cast<io::OutputFile*>(context)->Write(data, size);
}

}  // namespace

SpriteSheetQF::SpriteSheetQF(int cellWidth, int cellHeight, int columns, int rows, FrameRateQF rate)
    : cellWidth_(cellWidth), cellHeight_(cellHeight), columns_(columns), rows_(rows), rate_(rate) {}

// The last dot counts as an extension only if it lies in the file name and not at its start after
// a slash: "out/run.png" gives "out/run.json", but "a.b/run" gives "a.b/run.json" and "out/.png"
// gives "out/.png.json".
std::string SpriteSheetQF::JsonPathFor(const std::string& pngPath) {
  const size_t slash = pngPath.rfind('/');
  const size_t dot = pngPath.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (extension ? pngPath.substr(0, dot) : pngPath) + ".json";
}

bool SpriteSheetQF::AddFrame(const BBitmap& bitmap, const uint8_t* transparent, std::string* error) {
  if (bitmap.ColorSpace() != B_RGB32 || bitmap.PixelWidth() != cellWidth_ ||
      bitmap.PixelHeight() != cellHeight_) {
    *error = "the frame is not a " + std::to_string(cellWidth_) + " x " + std::to_string(cellHeight_) +
             " 32-bit bitmap";
    return false;
  }
  // The other overload counts a row's distance in words, so the bytes are divided by 4.
  return AddFrame(static_cast<const uint32_t*>(bitmap.Bits()),
                  static_cast<size_t>(bitmap.BytesPerRow()) / sizeof(uint32_t), transparent, error);
}

bool SpriteSheetQF::AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, const uint8_t* transparent,
                             std::string* error) {
  // An empty sheet_ marks that the setup is still to be done; the checks below guarantee at least
  // one pixel, so it is not empty afterwards.
  if (sheet_.empty()) {
    if (cellWidth_ < 1 || cellHeight_ < 1 || columns_ < 1 || rows_ < 1) {
      *error = "a sprite sheet needs cells and frames of at least one pixel";
      return false;
    }
    if (!rate_.IsValid()) {
      *error =
          "the frame rate must be a ratio of two whole numbers 1 to " + std::to_string(FrameRateQF::kMaxTerm);
      return false;
    }
    const uint64_t pixels = uint64_t{static_cast<uint32_t>(cellWidth_)} * static_cast<uint32_t>(cellHeight_) *
                            static_cast<uint32_t>(columns_) * static_cast<uint32_t>(rows_);
    // The two side tests come first and also guard the product: with both sides within INT32_MAX,
    // pixels is below 2^62 and its size in bytes still fits 64 bits.
    if (int64_t{cellWidth_} * columns_ > INT32_MAX || int64_t{cellHeight_} * rows_ > INT32_MAX ||
        pixels * sizeof(uint32_t) > kMaxSheetBytes) {
      *error = "a sheet of " + std::to_string(columns_) + " x " + std::to_string(rows_) + " frames of " +
               std::to_string(cellWidth_) + " x " + std::to_string(cellHeight_) + " pixels needs more than " +
               std::to_string(kMaxSheetBytes >> 20) + " MiB";
      return false;
    }
    try {
      sheet_.assign(static_cast<size_t>(pixels), 0);
    } catch (const std::bad_alloc&) {
      *error = "out of memory for the sprite sheet";
      return false;
    }
  }
  if (frames_ >= columns_ * rows_) {
    *error = "the sheet's " + std::to_string(columns_) + " x " + std::to_string(rows_) + " cells are full";
    return false;
  }
  if (rowPixels < static_cast<size_t>(cellWidth_)) {
    *error = "the frame's rows are shorter than its width";
    return false;
  }
  const size_t sheetWidth = static_cast<size_t>(SheetWidth());
  // Cells fill row by row: with 3 columns, frame 5 goes to column 2 (5 % 3) and row 1 (5 / 3).
  const size_t left = static_cast<size_t>(frames_ % columns_) * static_cast<size_t>(cellWidth_);
  const size_t top = static_cast<size_t>(frames_ / columns_) * static_cast<size_t>(cellHeight_);
  // i steps through the unpadded mask, while the source advances by rowPixels and the target by
  // the full sheet width.
  for (size_t y = 0, i = 0; y < static_cast<size_t>(cellHeight_); ++y) {
    const uint32_t* from = xrgbPixels + y * rowPixels;
    uint32_t* to = sheet_.data() + (top + y) * sheetWidth + left;
    for (size_t x = 0; x < static_cast<size_t>(cellWidth_); ++x, ++i) {
      const bool clear = transparent != nullptr && transparent[i] != 0;
      // The OR replaces whatever the source's top byte held with full alpha; a clear pixel becomes
      // 0, the same value as an unused cell.
      to[x] = clear ? 0 : kOpaque | from[x];
      transparent_ = transparent_ || clear;
    }
  }
  ++frames_;
  return true;
}

std::string SpriteSheetQF::Json(const std::string& imagePath, const std::string& frameStem) const {
  // The width of the highest frame number, to which the others are padded with zeros so that names
  // sort in frame order: 12 frames run from _00 to _11, 10 frames from _0 to _9.
  const size_t digits = std::to_string(frames_ > 0 ? frames_ - 1 : 0).size();
  std::string json = "{\"frames\": [\n";
  for (int k = 0; k < frames_; ++k) {
    const std::string number = std::to_string(k);
    std::string name = frameStem + "_";
    name.append(digits - number.size(), '0');
    name += number;
    json += R"(  {"filename": )";
    json += Quoted(name);
    json += R"(, "frame": )";
    json += Rectangle((k % columns_) * cellWidth_, (k / columns_) * cellHeight_, cellWidth_, cellHeight_);
    json += R"(, "rotated": false, "trimmed": false, "spriteSourceSize": )";
    json += Rectangle(0, 0, cellWidth_, cellHeight_);
    json += R"(, "sourceSize": )";
    json += Size(cellWidth_, cellHeight_);
    json += R"(, "duration": )";
    json += std::to_string(rate_.Duration(k, kMilliseconds));
    json += k + 1 < frames_ ? "},\n" : "}\n";
  }
  json += R"(],
"meta": {"app": "QuillFen", "image": )";
  json += Quoted(imagePath);
  json += R"(, "format": "RGBA8888", "size": )";
  json += Size(SheetWidth(), SheetHeight());
  json += R"(, "scale": "1"}}
)";
  return json;
}

// Prepares both outputs completely before the first Commit, so a failure while encoding or writing
// returns with neither file put in place. The PNG is committed first, then the JSON.
bool SpriteSheetQF::Write(const std::string& pngPath, const std::string& jsonPath, std::string* error) const {
  if (frames_ == 0) {
    *error = "no frames to write";
    return false;
  }
  if (pngPath == io::kStandardOutput || jsonPath == io::kStandardOutput) {
    *error = "a sprite sheet and its frame list are two files: give each a name, not -";
    return false;
  }
  namespace fs = std::filesystem;
  std::error_code failed;
  const fs::path image = fs::absolute(pngPath, failed).lexically_normal();
  const fs::path list = fs::absolute(jsonPath, failed).lexically_normal();
  // Both paths are made absolute and normalised first so that they can be compared: an image at
  // out/img/run.png with its list at out/run.json is named "img/run.png". An empty result, when no
  // relative path exists, falls back on the bare file name below.
  const std::string imagePath = image.lexically_relative(list.parent_path()).generic_string();
  const std::string json =
      Json(imagePath.empty() ? image.filename().string() : imagePath, image.stem().string());

  io::OutputFile png;
  io::OutputFile text;
  if (!png.Open(pngPath)) {
    *error = pngPath + ": " + png.Error();
    return false;
  }
  // Unused cells still hold 0, so they need the alpha channel just as transparent pixels do.
  const bool alpha = transparent_ || frames_ < columns_ * rows_;
  std::string why;
  if (!EncodePngWords(sheet_.data(), static_cast<size_t>(SheetWidth()), SheetWidth(), SheetHeight(), alpha,
                      WriteToFile, &png, &why)) {
    *error = pngPath + ": " + (why.empty() ? png.Error() : why);
    return false;
  }
  if (!text.Open(jsonPath) || !text.Write(json.data(), json.size())) {
    *error = jsonPath + ": " + text.Error();
    return false;
  }
  if (!png.Commit()) {
    *error = pngPath + ": " + png.Error();
    return false;
  }
  if (!text.Commit()) {
    *error = jsonPath + ": " + text.Error();
    return false;
  }
  return true;
}
