// SPDX-License-Identifier: MIT
#include "color_options.h"

#include "loader/limits.h"
#include "platform/translation/translation_utils.h"
#include "view/palette.h"

void AddColorOptions(CLI::App& app, ColorOptionsQF& options) {
  app.add_option("--dither", options.dither,
                 "How colours between the palette's come out: floyd-steinberg (error diffusion, the "
                 "default), ordered (an 8 x 8 pattern) or none (each the nearest)")
      ->check(CLI::IsMember({"none", "floyd-steinberg", "ordered"}))
      ->option_text("METHOD");
  app.add_flag("--no-dither", options.noDither, "The same as --dither none");
  app.add_option("--palette", options.palette,
                 "Choose colours for a palette, as qf render --palette shows one: a name (" +
                     BuiltInPaletteNames() +
                     "), the colours themselves ('#000000,#ffffff'), a GIMP .gpl or a file listing "
                     "#rrggbb colours, or a PNG of at most 256 colours; shown in "
                     "it, the picture holds its colours alone")
      ->option_text("NAME|FILE");
}

// --no-dither wins over --dither, so "ordered" with the flag gives kNone. Text other than "none"
// and "ordered" falls through to kFloydSteinberg; the option's IsMember check keeps unknown names
// from getting that far.
model::Dither DitherOf(const ColorOptionsQF& options) {
  if (options.noDither || options.dither == "none") return model::Dither::kNone;
  return options.dither == "ordered" ? model::Dither::kOrdered : model::Dither::kFloydSteinberg;
}

bool ReadIndexColors(const ColorOptionsQF& options, std::shared_ptr<const model::IndexColors>* colors,
                     std::string* why) {
  // Cleared first, so a failed read leaves null rather than an earlier palette. No palette also
  // gives null, so callers must tell the two apart by the return value.
  colors->reset();
  if (options.palette.empty()) return true;
  PaletteQF palette;
  // The palette is read within the default limits, as ColorOptionsQF carries none. On failure the
  // reason is wrapped in place, as "--palette: NAME: reason", so why must not be null.
  if (!ReadPalette(options.palette, LoadLimitsQF(), ReadImageFile, &palette, why)) {
    *why = "--palette: " + options.palette + ": " + *why;
    return false;
  }
  *colors = std::make_shared<const model::IndexColors>(DisplayMap(palette));
  return true;
}

// A palette given as a built-in name or a list of colours reads no file, so it adds no input.
void AddColorInputs(const ColorOptionsQF& options, io::RunFiles& files) {
  if (PaletteIsFile(options.palette)) files.AddInput(options.palette, "the palette");
}
