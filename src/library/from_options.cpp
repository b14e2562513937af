// SPDX-License-Identifier: MIT
#include "library/from_options.h"

#include <new>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "platform/translation/translation_utils.h"
#include "view/palette.h"
#include "view/view_values.h"

namespace {

using quillfen::Error;
using quillfen::Options;
using quillfen::Placement;

constexpr int kMostThreads = 64;

// Writes the numbers as an option's text, {1, 2, 1} as "1,2,1", for the parser and for error
// messages.
std::string Triple(const std::array<int, 3>& values) {
  return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," + std::to_string(values[2]);
}

// Three whole degrees, each -359..359, kept as 0..359 as the options'
// parser keeps them.
void TakeDegrees(const char* option, const char* names, const std::array<int, 3>& given, Coord degrees[3]) {
  // Going through the text parser leaves one place that decides the range and the wrapping: -90 is
  // accepted and kept as 270.
  if (!ParseDegrees(Triple(given), degrees))
    throw Error("", std::string(option) + ": " + Triple(given) + " is not three whole degrees " + names +
                        " in -359..359");
}

// ReadImageFile is handed in as the decoder for a palette that is an image. A failure is blamed on
// the source as the caller gave it.
PaletteQF NamedPalette(const std::string& source, const LoadLimitsQF& limits) {
  PaletteQF palette;
  std::string why;
  const bool read = ReadPalette(source, limits, ReadImageFile, &palette, &why);
  if (!read) throw Error(source, "palette: " + why);
  return palette;
}

// Null means that neither a palette nor colours were given, which leaves the system colour map in
// use. Otherwise the 256 entries are shared and immutable.
std::shared_ptr<const std::array<uint32_t, 256>> ColorMapOf(const Options& options,
                                                            const LoadLimitsQF& limits) {
  if (!options.palette.empty() && !options.paletteColors.empty())
    throw Error("", "palette: give a palette's name or file, or its colours, not both");
  PaletteQF palette;
  if (!options.palette.empty()) {
    palette = NamedPalette(options.palette, limits);
  } else if (!options.paletteColors.empty()) {
    // Only the upper bound needs a test, since an empty list never enters this branch.
    if (options.paletteColors.size() > kMostPaletteColors)
      throw Error("", "palette: " + std::to_string(options.paletteColors.size()) +
                          " colours; a palette holds 1 to 256");
    for (const uint32_t color : options.paletteColors) {
      if (color > 0xffffff) throw Error("", "palette: a colour is 0xRRGGBB, not " + std::to_string(color));
      palette.colors.push_back(color);
    }
  } else {
    return nullptr;
  }
  return std::make_shared<const std::array<uint32_t, 256>>(DisplayMap(palette));
}

}  // namespace

namespace library {

// Checks run in order and the first bad option throws, so a caller hears of one at a time. The
// number of turns is checked here but not stored in the settings.
ViewSettingsQF MakeViewSettings(const quillfen::Scene::Source& scene, const Options& options) {
  ViewSettingsQF view;
  view.scene = scene.name;
  view.sceneText = scene.text;
  view.texelFolder = scene.texelFolder;
  view.limits = scene.limits;
  // An enum can hold a number cast to it that names no placement, which the comparisons below
  // would take for one that is neither fitted nor the demo.
  if (options.placement != Placement::kFitted && options.placement != Placement::kStartUp &&
      options.placement != Placement::kDemo)
    throw Error("", "placement: " + std::to_string(static_cast<int>(options.placement)) +
                        " is not kFitted, kStartUp or kDemo");
  view.fit = options.placement == Placement::kFitted;
  // False only for the demo placement with no lattice named; naming one makes it true there too.
  view.chooseTurning = options.placement != Placement::kDemo || !options.turn.empty();
  view.turn = options.turn;
  TakeDegrees("spin", "AX,AY,AZ", options.spin, view.spin);
  TakeDegrees("view", "YAW,PITCH,ROLL", options.view, view.startAngles);
  // As with the degrees, the size is checked as text, "481x361" for the defaults, so the limits on
  // each side and on the product stay in the parser.
  const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
  if (!ParseSize(size, &view.width, &view.height)) {
    throw Error("", "size: " + size + " is not two whole numbers from " + std::to_string(kMinPictureSide) +
                        " to " + std::to_string(kMaxPictureSide) + ", at most " +
                        std::to_string(kMaxPicturePixels) + " pixels in all");
  }
  // Written as a negated range because NaN fails both comparisons and is refused; testing for
  // below or above would let it through.
  if (!(options.zoom >= kLeastZoom && options.zoom <= kMostZoom))
    throw Error("", "zoom: " + FormatZoom(options.zoom) + " is not a number from " + FormatZoom(kLeastZoom) +
                        " to " + FormatZoom(kMostZoom));
  view.zoom = options.zoom;
  if (options.turns < 0) throw Error("", "turns: " + std::to_string(options.turns) + " is below 0");
  if (options.threads < 0 || options.threads > kMostThreads)
    throw Error(
        "", "threads: " + std::to_string(options.threads) + " is not 0 to " + std::to_string(kMostThreads));
  view.threads = options.threads;
  if (options.backgroundColor > 0xffffff)
    throw Error("", "background color: 0xRRGGBB, not " + std::to_string(options.backgroundColor));
  // The check above leaves the top byte empty, so this only adds full opacity: 0x333366 becomes
  // 0xff333366.
  view.backgroundColor = 0xff000000u | options.backgroundColor;
  // Left until last, so a palette file is read only once the other options have passed.
  view.colorMap = ColorMapOf(options, scene.limits);
  return view;
}

std::unique_ptr<BBitmap> ReadBackground(const quillfen::Scene::Source& scene, const Options& options) {
  if (options.background.empty()) return nullptr;
  std::string error;
  std::unique_ptr<BBitmap> background;
  try {
    background.reset(ReadImageFile(options.background.c_str(), scene.limits.backgroundBytes,
                                   scene.limits.backgroundPixels, &error));
  } catch (const std::bad_alloc&) {
    // The pointer is still null here, so running out of memory ends in the same Error, naming the
    // file, as a failed decode.
    error = "out of memory while decoding it";
  }
  if (background == nullptr) throw Error(options.background, error);
  return background;
}

}  // namespace library
