// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "loader/limits.h"

class BBitmap;

// A palette a view is shown in: each of the 256 indices of the surface is
// shown as a colour of the palette, so that a picture holds only its
// colours and the background's.
struct PaletteQF {
  std::string name;
  std::vector<uint32_t> colors;  // 0x00RRGGBB, 1 to 256 of them
};

// The most colours a palette holds.
inline constexpr size_t kMostPaletteColors = 256;

// A palette kept by name (BuiltInPaletteNames lists them); false when none
// has the name.
bool BuiltInPalette(const std::string& name, PaletteQF* palette);
std::string BuiltInPaletteNames();

// A palette written as text: a GIMP palette ("GIMP Palette", then a line
// "R G B name" a colour; "Name:", "Columns:" and # comments), or a list of
// hex colours (#rrggbb or rrggbb, separated by white space or commas).
// False with *why, naming the line, when it is neither or holds no colour
// or more than 256.
bool ReadPaletteText(const std::string& text, PaletteQF* palette, std::string* why);

// The distinct colours of a 32-bit picture (a PNG of at most 256 colours),
// in the order they first come, row by row; false with *why when there
// are more than 256.
bool PaletteOfPicture(const BBitmap& picture, PaletteQF* palette, std::string* why);

// The most bytes of a palette file read as text.
inline constexpr int64_t kMaxPaletteFileBytes = int64_t{1} << 20;

// Reads an image file as a new 32-bit bitmap within the bytes and pixels
// given (the platform's decoders); null with *why.
using PictureReaderQF = BBitmap* (*)(const char* path, int64_t bytes, int64_t pixels, std::string* why);

// A palette as --palette names it: a built-in palette's name, the colours
// themselves ("#000000,#ffffff": a source that starts with '#'), or a file -
// a PNG of at most 256 colours (read by readPicture within the background's
// limits), a GIMP palette or a list of #rrggbb colours (at most
// kMaxPaletteFileBytes); false with *why.
bool ReadPalette(const std::string& source, const LoadLimitsQF& limits, PictureReaderQF readPicture,
                 PaletteQF* palette, std::string* why);

// Whether ReadPalette reads source from a file: an input of the run that
// no output may replace.
bool PaletteIsFile(const std::string& source);

// What each index shows in the palette: a palette of 256 colours is taken
// in order; another shows each index as the colour of the palette nearest,
// in CIELAB, to the one the system colour map gives it (the lower of two
// equally near).
std::array<uint32_t, 256> DisplayMap(const PaletteQF& palette);
