// SPDX-License-Identifier: MIT
// qf texture: an image as a texel file for hand-written scenes, and a texel
// file as an image to look at.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "color_options.h"
#include "command.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "kit/bitmap.h"
#include "loader/limits.h"
#include "model/texels.h"
#include "platform/png/png_writer.h"
#include "platform/translation/translation_utils.h"

namespace {

// Converts in two directions between images and texel files, which hold one palette index per byte
// with no header. RunTexture hands over to ToPng when a texel file is to be shown; otherwise it
// reads the image, settles the size, resamples if needed, maps the pixels to the palette and
// writes the indices. Both paths check for clashes between input and output names before they
// write. Errors go to standard error with status 2.
struct TextureOptions {
  std::string image;
  std::string output;
  std::string size;
  ColorOptionsQF colors;
  std::string toPng;
  bool force = false;
};

// The most texels a texel file made or shown here holds (--size): 4096 x
// 4096, far past what a texture of the scene can use.
constexpr int64_t kMaxTexels = int64_t{1} << 24;

// A side: 1 to 32767 in decimal digits, what follows it in *end.
bool ParseSide(const char* text, int* side, const char** end) {
  // Demands a digit first, so an empty text, a sign or a leading space is refused.
  if (*text < '0' || *text > '9') return false;
  // The loop stops as soon as the value passes 32767, so it never exceeds 327679 and cannot
  // overflow. The range test at the end then refuses it.
  long value = 0;
  while (*text >= '0' && *text <= '9' && value <= 32767) value = value * 10 + (*text++ - '0');
  *end = text;
  *side = static_cast<int>(value);
  return value >= 1 && value <= 32767;
}

bool ParseSize(const std::string& text, int* width, int* height) {
  const char* at = text.c_str();
  // Each step moves on from where the last one stopped, and the text must end after the second
  // side: "640x480" passes, "640x480 " and "640X480" do not.
  if (!ParseSide(at, width, &at) || *at++ != 'x' || !ParseSide(at, height, &at) || *at != '\0') return false;
  // The limit itself is allowed: 4096x4096 is exactly 16777216 texels and passes, 8192x4096 does
  // not.
  return int64_t{*width} * *height <= kMaxTexels;
}

int ToPng(const TextureOptions& options) {
  int width = 0, height = 0;
  // A missing --size is caught here too, since an empty text does not parse.
  if (!ParseSize(options.size, &width, &height)) {
    std::cerr << "qf texture: --to-png needs --size WIDTHxHEIGHT of at most " << kMaxTexels << " texels\n";
    return 2;
  }
  const int64_t count = int64_t{width} * height;
  std::vector<unsigned char> texels;
  std::string error;
  // Read within the largest texel file, so that one of another size is
  // told by its count of texels.
  if (!io::ReadWholeFile(options.toPng.c_str(), kMaxTexels, &texels, &error)) {
    std::cerr << "qf texture: " << options.toPng << ": " << error << '\n';
    return 2;
  }
  // The file does not tell its own dimensions, so the byte count is the only check on --size:
  // 640x480 needs exactly 307200 bytes. A wrong shape with the same product, such as 480x640, goes
  // unnoticed.
  if (static_cast<int64_t>(texels.size()) != count) {
    std::cerr << "qf texture: " << options.toPng << ": holds " << texels.size() << " texels, not " << width
              << " x " << height << " = " << count << '\n';
    return 2;
  }
  io::RunFiles files;
  files.AddInput(options.toPng, "the texel file");
  files.AddOutput(options.output, "the PNG");
  // Must come before the write, which would otherwise replace the texel file if both names meant
  // the same one.
  if (const std::string clash = files.Clash(); !clash.empty()) {
    std::cerr << "qf texture: " << clash << '\n';
    return 2;
  }
  // A BRect includes its right and bottom edges, so 640 columns run from 0 to 639.
  BBitmap bitmap(BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)), B_CMAP8);
  auto* bits = static_cast<unsigned char*>(bitmap.Bits());
  for (int y = 0; y < height; ++y) {
    // Copied row by row because the texels are packed while the bitmap's rows may be padded.
    std::copy_n(texels.data() + static_cast<size_t>(y) * width, width,
                bits + static_cast<size_t>(y) * bitmap.BytesPerRow());
  }
  if (!WritePng(bitmap, options.output.c_str(), &error)) {
    std::cerr << "qf texture: " << options.output << ": " << error << '\n';
    return 2;
  }
  return 0;
}

int RunTexture(const TextureOptions& options) {
  if (options.output.empty()) {
    std::cerr << "qf texture: no output file given (-o FILE)\n";
    return 2;
  }
  // Only the output, the texel file and --size count from here on; an image or colour options
  // given as well are not looked at.
  if (!options.toPng.empty()) return ToPng(options);
  if (options.image.empty()) {
    std::cerr << "qf texture: no image given (qf texture --help)\n";
    return 2;
  }
  std::string error;
  std::unique_ptr<BBitmap> bitmap(ReadTextureFile(options.image.c_str(), BTranslationUtils::kMaxFileBytes,
                                                  BTranslationUtils::kMaxPixels, &error));
  if (!bitmap) {
    std::cerr << "qf texture: " << options.image << ": " << error << '\n';
    return 2;
  }
  model::Image image;
  // Bounds are inclusive, so a right edge of 639 means 640 pixels.
  image.width = static_cast<int>(bitmap->Bounds().Width()) + 1;
  image.height = static_cast<int>(bitmap->Bounds().Height()) + 1;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(bitmap->Bits()) +
                                                        static_cast<size_t>(y) * bitmap->BytesPerRow());
    // Drops the padding of the bitmap's rows: image.pixels holds them back to back, with row y
    // starting at y times the width.
    std::copy_n(row, image.width, image.pixels.data() + static_cast<size_t>(y) * image.width);
  }
  int width = image.width, height = image.height;
  // Without --size the image's own dimensions stay in place and meet the stricter test below,
  // which also limits each side.
  if (!options.size.empty() && !ParseSize(options.size, &width, &height)) {
    std::cerr << "qf texture: --size " << options.size << ": not WIDTHxHEIGHT of at most " << kMaxTexels
              << " texels\n";
    return 2;
  }
  // The image's own size only where a texel file of it is what the viewer
  // reads by default.
  if (options.size.empty() &&
      (int64_t{width} * height > kMaxTexels || std::max(width, height) > LoadLimitsQF::kTextureSide)) {
    std::cerr << "qf texture: " << options.image << ": " << width << " x " << height
              << " pixels, more than a texel file holds by default (" << kMaxTexels << " texels, "
              << LoadLimitsQF::kTextureSide << " a side): --size WIDTHxHEIGHT makes a smaller one\n";
    return 2;
  }
  io::RunFiles files;
  files.AddInput(options.image, "the image");
  // Files named by the colour options are inputs too, so the output may not replace them either.
  AddColorInputs(options.colors, files);
  files.AddOutput(options.output, "the texel file");
  if (const std::string clash = files.Clash(); !clash.empty()) {
    std::cerr << "qf texture: " << clash << '\n';
    return 2;
  }
  // Skipped when the size already fits, so the image's pixels reach the palette step unchanged.
  if (width != image.width || height != image.height) image = model::Resample(image, width, height);
  std::shared_ptr<const model::IndexColors> colors;
  if (!ReadIndexColors(options.colors, &colors, &error)) {
    std::cerr << "qf texture: " << error << '\n';
    return 2;
  }
  // A null colors after a successful read means that no palette was chosen, and the system colours
  // are used.
  const std::vector<uint8_t> texels =
      model::ToPalette(image, DitherOf(options.colors), colors != nullptr ? *colors : model::SystemColors());
  if (!io::WriteFile(options.output, texels.data(), texels.size(), &error)) {
    std::cerr << "qf texture: " << options.output << ": " << error << '\n';
    return 2;
  }
  // The size is told because the texel file does not hold it, and a scene or a later --to-png
  // needs it.
  std::cerr << "qf texture: " << options.output << ": " << width << " x " << height
            << " texels (Width: " << width << ", Height: " << height << ")\n";
  return 0;
}

}  // namespace

void AddTextureCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  // Parsing fills these fields after this function has returned. The command's lambda keeps a
  // share of them, so they live until it runs.
  auto options = std::make_shared<TextureOptions>();
  CLI::App* app = qf.add_subcommand("texture", "Make a texel file of an image, or a PNG of a texel file");
  app->add_option("IMAGE", options->image, "PNG, JPEG, TGA, BMP, GIF, PSD, PNM, HDR or PIC image");
  app->add_option("-o,--output", options->output, "File to write: the texel file, or with --to-png the PNG");
  app->add_option("--size", options->size,
                  "WIDTHxHEIGHT: the texel file's size (default: the image's, when within 16 Mi texels and "
                  "4096 a side; at most 16 Mi texels)");
  AddColorOptions(*app, options->colors);
  app->add_option("--to-png", options->toPng, "Texel file to show as a PNG (needs --size)");
  // Outputs replace files of their names as every qf output does; --force,
  // which that once needed, is still taken.
  app->add_flag("--force", options->force)->group("");
  app->footer("A texel file is WIDTH x HEIGHT palette indices, row after row, never the transparent 255.");
  commands.push_back({app, [options] { return RunTexture(*options); }});
}
