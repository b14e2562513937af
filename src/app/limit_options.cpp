#include "app/limit_options.h"

#include <string>

#include "io/input_file.h"

namespace {

// A size in bytes with an optional suffix, at least 1.
void AddSize(CLI::App& app, const char* option, int64_t& value, const std::string& what) {
  app.add_option(option, value, what + " (default " + io::SizeText(value) + ")")
      ->option_text("SIZE")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::PositiveNumber);
}

}  // namespace

void AddLimitOptions(CLI::App& app, LoadLimitsQF& limits) {
  const char* group = "Limits";
  CLI::App& options = *app.add_option_group(group, "What a scene load may read and allocate");
  AddSize(options, LoadLimitsQF::kSceneBytesOption, limits.sceneBytes, "Largest scene file read");
  options
      .add_option(LoadLimitsQF::kTextureSideOption, limits.textureSide,
                  "Widest and highest texture whose texel file is read (default " +
                      std::to_string(limits.textureSide) + ")")
      ->option_text("N")
      ->check(CLI::Range(1, LoadLimitsQF::kAnySide));
  AddSize(options, LoadLimitsQF::kTexelBudgetOption, limits.texelBudget,
          "Texels all the textures of a scene hold together");
  AddSize(options, LoadLimitsQF::kBackgroundBytesOption, limits.backgroundBytes,
          "Largest background file read");
  options
      .add_option(LoadLimitsQF::kBackgroundPixelsOption, limits.backgroundPixels,
                  "Most pixels a background may declare (default " + std::to_string(limits.backgroundPixels) +
                      ", 8192 x 8192)")
      ->option_text("N")
      ->check(CLI::PositiveNumber);
}

std::string LimitsHelpText() {
  return "Limits: a scene file over the size limit is not read; a texture wider or higher than the texture\n"
         "limit, or one whose texels would take the scene past the texel budget, is loaded without its\n"
         "texel file, with a warning naming the file, its line and the limit; a background past its limits\n"
         "is not decoded. The Limits options raise them.\n";
}
