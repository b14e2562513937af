// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "io/output_file.h"
#include "model/palette.h"
#include "model/texels.h"

// How qf import and qf texture turn colours into palette indices: the
// dithering (--dither METHOD, --no-dither for none) and the palette the
// indices are chosen for (--palette NAME|FILE, read as qf render reads it:
// each index then stands for the colour it shows in that palette).
struct ColorOptionsQF {
  std::string dither = "floyd-steinberg";
  bool noDither = false;
  std::string palette;
};

void AddColorOptions(CLI::App& app, ColorOptionsQF& options);

// The dithering asked for.
model::Dither DitherOf(const ColorOptionsQF& options);

// The colours the indices are chosen among: null for the system colour
// map; false with *why when the palette cannot be read.
bool ReadIndexColors(const ColorOptionsQF& options, std::shared_ptr<const model::IndexColors>* colors,
                     std::string* why);

// The palette file the options read, if any, as an input of the run.
void AddColorInputs(const ColorOptionsQF& options, io::RunFiles& files);
