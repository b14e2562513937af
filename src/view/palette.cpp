// SPDX-License-Identifier: MIT
#include "view/palette.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "io/input_file.h"
#include "kit/bitmap.h"
#include "kit/cielab.h"
#include "kit/color_map.h"

namespace {

// Turns a palette source, be it a built-in name, inline hex colours, a text file or a PNG, into a
// list of 0x00RRGGBB colours, and maps the 256 surface indices onto such a list. ReadPalette picks
// the route. Text goes through ReadPaletteText, which hands it to one of two line parsers, and a
// picture is scanned for its distinct colours. Both text parsers and the picture scan append to a
// list their caller or they themselves cleared first, refusing a 257th colour. DisplayMap then
// needs a list with at least one colour in it.
struct BuiltInQF {
  const char* name;
  std::vector<uint32_t> colors;
};

const std::vector<BuiltInQF>& BuiltIns() {
  static const std::vector<BuiltInQF> palettes = {
      {"mono", {0x000000, 0xffffff}},
      {"grey4", {0x000000, 0x555555, 0xaaaaaa, 0xffffff}},
      // The four greens of an early handheld's liquid-crystal screen.
      {"green4", {0x0f380f, 0x306230, 0x8bac0f, 0x9bbc0f}},
      // The amber of a monochrome monitor.
      {"amber4", {0x1a0d00, 0x663300, 0xcc7a00, 0xffb000}},
      // The eight corners of the RGB cube.
      {"rgb8", {0x000000, 0x0000ff, 0x00ff00, 0x00ffff, 0xff0000, 0xff00ff, 0xffff00, 0xffffff}},
      // The sixteen colours of the early PC's colour adapter: red, green,
      // blue and intensity, with dark yellow made brown.
      {"cga16",
       {0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa, 0x555555, 0x5555ff,
        0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff}},
  };
  return palettes;
}

// A hex colour word, "#rrggbb" or "rrggbb"; false otherwise.
bool HexColor(const std::string& word, uint32_t* color) {
  // Only one leading '#' is dropped, so "##12345" leaves "#12345", which has six characters but
  // fails the digit test.
  const std::string hex = !word.empty() && word[0] == '#' ? word.substr(1) : word;
  if (hex.size() != 6) return false;
  // Each character is tested because strtoul alone would accept a sign, a "0x" prefix or trailing
  // rubbish. After this, "#ff8000" can only give 0xff8000.
  for (const char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  *color = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
  return true;
}

// Call this before appending: with 255 colours held the next still fits, with 256 it is refused
// and why is set.
bool TooMany(const PaletteQF& palette, int line, std::string* why) {
  if (palette.colors.size() < kMostPaletteColors) return false;
  *why = "line " + std::to_string(line) + ": more than " + std::to_string(kMostPaletteColors) + " colours";
  return true;
}

bool ReadGimpPalette(std::istringstream& lines, PaletteQF* palette, std::string* why) {
  std::string line;
  // Counting starts at 2 because ReadPaletteText has already taken the header line from this same
  // stream.
  for (int number = 2; std::getline(lines, line); ++number) {
    // Without this a CRLF file's blank lines would not count as blank, and the palette's name
    // would end in a carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (line.compare(first, 5, "Name:") == 0) {
      const size_t name = line.find_first_not_of(" \t", first + 5);
      palette->name = name == std::string::npos ? "" : line.substr(name);
      continue;
    }
    if (line.compare(first, 8, "Columns:") == 0) continue;
    std::istringstream words(line);
    int channel[3] = {-1, -1, -1};
    words >> channel[0] >> channel[1] >> channel[2];
    // Whatever follows the third number, normally the colour's name, is never read. A line "255
    // 128 0 Orange" passes and packs to 0xff8000.
    if (words.fail() || channel[0] < 0 || channel[0] > 255 || channel[1] < 0 || channel[1] > 255 ||
        channel[2] < 0 || channel[2] > 255) {
      *why = "line " + std::to_string(number) + ": not three numbers 0 to 255, red, green and blue";
      return false;
    }
    if (TooMany(*palette, number, why)) return false;
    palette->colors.push_back(static_cast<uint32_t>(channel[0] << 16 | channel[1] << 8 | channel[2]));
  }
  return true;
}

bool ReadHexList(std::istringstream& lines, PaletteQF* palette, std::string* why) {
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Separators become spaces so that the stream splits the words: "#000000,#ffffff" gives two. A
    // carriage return is white space to the stream and needs no trimming here.
    for (char& c : line)
      if (c == ',' || c == ';') c = ' ';
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      uint32_t color = 0;
      if (!HexColor(word, &color)) {
        *why = "line " + std::to_string(number) + ": \"" + word + "\" is not a colour #rrggbb";
        return false;
      }
      if (TooMany(*palette, number, why)) return false;
      palette->colors.push_back(color);
    }
  }
  return true;
}

}  // namespace

bool BuiltInPalette(const std::string& name, PaletteQF* palette) {
  const std::vector<BuiltInQF>& all = BuiltIns();
  const auto found = std::find_if(all.begin(), all.end(), [&](const BuiltInQF& p) { return name == p.name; });
  // On a miss the caller's palette is left untouched, so ReadPalette can go on to fill it from
  // another source.
  if (found == all.end()) return false;
  palette->name = found->name;
  palette->colors = found->colors;
  return true;
}

std::string BuiltInPaletteNames() {
  std::string names;
  for (const BuiltInQF& p : BuiltIns()) names += std::string(names.empty() ? "" : ", ") + p.name;
  return names;
}

bool ReadPaletteText(const std::string& text, PaletteQF* palette, std::string* why) {
  palette->colors.clear();
  std::istringstream lines(text);
  std::string first;
  std::getline(lines, first);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  bool read = false;
  if (first == "GIMP Palette") {
    read = ReadGimpPalette(lines, palette, why);
  } else {
    // The list is read from a second stream over the whole text, since the first line, already
    // taken from the other one, may hold colours. It also makes line numbers start at 1.
    std::istringstream all(text);
    read = ReadHexList(all, palette, why);
  }
  if (!read) return false;
  // Both parsers succeed on text with nothing but blanks, or comments in a GIMP palette, so
  // emptiness is caught here for the two of them.
  if (palette->colors.empty()) {
    *why = "holds no colour: neither a GIMP palette nor a list of #rrggbb colours";
    return false;
  }
  return true;
}

bool PaletteOfPicture(const BBitmap& picture, PaletteQF* palette, std::string* why) {
  palette->colors.clear();
  std::unordered_map<uint32_t, bool> seen;
  const auto* rows = static_cast<const uint8_t*>(picture.Bits());
  for (int32_t y = 0; y < picture.PixelHeight(); ++y) {
    // Rows are found by BytesPerRow, not by width times four, as a bitmap's rows may be padded.
    const auto* row =
        reinterpret_cast<const uint32_t*>(rows + static_cast<size_t>(y) * picture.BytesPerRow());
    for (int32_t x = 0; x < picture.PixelWidth(); ++x) {
      // The top byte is masked off, so pixels that differ only there count as one colour.
      const uint32_t color = row[x] & 0xffffff;
      // Repeats are skipped before the limit is tested, so a picture of exactly 256 colours passes
      // however often they recur.
      if (!seen.emplace(color, true).second) continue;
      if (palette->colors.size() == kMostPaletteColors) {
        *why = "has more than " + std::to_string(kMostPaletteColors) + " colours";
        return false;
      }
      palette->colors.push_back(color);
    }
  }
  return !palette->colors.empty();
}

std::array<uint32_t, 256> DisplayMap(const PaletteQF& palette) {
  std::array<uint32_t, 256> map{};
  // A full palette is taken index for index, without matching, so its order matters and duplicates
  // stay where they are.
  if (palette.colors.size() == map.size()) {
    for (size_t i = 0; i < map.size(); ++i) map[i] = 0xff000000u | palette.colors[i];
    return map;
  }
  // Each palette colour is converted once here rather than again for each of the 256 indices.
  std::vector<LabQF> labs;
  labs.reserve(palette.colors.size());
  for (const uint32_t color : palette.colors) labs.push_back(LabOfPixel(color));
  for (size_t i = 0; i < map.size(); ++i) {
    const LabQF want = LabOfPixel(kSystemColorMap[i]);
    size_t best = 0;
    // The search starts from the first colour unconditionally, so the palette must not be empty.
    double bestDistance = LabDistance2(want, labs[0]);
    for (size_t k = 1; k < labs.size(); ++k) {
      const double d = LabDistance2(want, labs[k]);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    map[i] = 0xff000000u | palette.colors[best];
  }
  return map;
}

// These tests mirror the first two branches of ReadPalette; a new kind of source that is not a
// file has to be added to both.
bool PaletteIsFile(const std::string& source) {
  PaletteQF unused;
  return !source.empty() && source[0] != '#' && !BuiltInPalette(source, &unused);
}

bool ReadPalette(const std::string& source, const LoadLimitsQF& limits, PictureReaderQF readPicture,
                 PaletteQF* palette, std::string* why) {
  // Names win over files: a file called "mono" is reached only by a path such as "./mono".
  if (BuiltInPalette(source, palette)) return true;
  if (!source.empty() && source[0] == '#') return ReadPaletteText(source, palette, why);
  // The length test keeps the subtraction from wrapping on short sources. Other spellings, such as
  // ".Png", are read as text.
  const bool png = source.size() > 4 && (source.compare(source.size() - 4, 4, ".png") == 0 ||
                                         source.compare(source.size() - 4, 4, ".PNG") == 0);
  if (png) {
    // The bitmap that readPicture returns is owned here and freed on return, once its colours have
    // been copied out.
    const std::unique_ptr<BBitmap> picture(
        readPicture(source.c_str(), limits.backgroundBytes, limits.backgroundPixels, why));
    return picture != nullptr && PaletteOfPicture(*picture, palette, why);
  }
  std::vector<unsigned char> bytes;
  if (!io::ReadWholeFile(source.c_str(), kMaxPaletteFileBytes, &bytes, why)) {
    // A missing file may be a mistyped palette name, so the known names are added. This relies on
    // the wording of the message ReadWholeFile leaves in why.
    if (why->find("No such file") != std::string::npos)
      *why += "; it is no palette's name either (" + BuiltInPaletteNames() + ")";
    return false;
  }
  return ReadPaletteText(std::string(bytes.begin(), bytes.end()), palette, why);
}
