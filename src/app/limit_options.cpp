// SPDX-License-Identifier: MIT
#include "app/limit_options.h"

#include <cctype>
#include <string>

#include "io/input_file.h"

namespace {

// The digits at the start of text as a number, with their count in *used;
// false when there are none or they do not fit.
bool LeadingNumber(const std::string& text, int64_t* value, size_t* used) {
  // Neither a sign nor a leading space is skipped: "-5" and " 5" have no digits at the start and
  // give false.
  size_t i = 0;
  int64_t number = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
    const int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. With number at
    // 922337203685477580 a digit 7 still fits, giving exactly INT64_MAX, and an 8 is refused. On
    // this return *value and *used are left as they were.
    if (number > (INT64_MAX - digit) / 10) return false;
    number = number * 10 + digit;
    ++i;
  }
  *value = number;
  *used = i;
  return i > 0;
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a plain char may hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A size: a whole number of bytes with an optional suffix, replaced by the
// bytes it stands for.
CLI::Validator SizeValue() {
  // CLI11 takes an empty return as success and any other text as the error. The text itself is
  // rewritten for the conversion to int64_t that follows: "64KiB" gives number 64, unit "kib" and
  // shift 10, and becomes "65536".
  return {[](std::string& text) -> std::string {
            int64_t number = 0;
            size_t used = 0;
            if (!LeadingNumber(text, &number, &used)) {
              return "\"" + text +
                     "\" is not a size (a whole number of bytes, with KiB, MiB or GiB after it)";
            }
            // Everything after the digits has to be a unit, so "1.5GiB" leaves ".5gib" and "64
            // KiB" leaves " kib"; both keep shift at -1 and are refused as unknown units.
            const std::string unit = Lower(text.substr(used));
            int shift = -1;
            if (unit.empty() || unit == "b") shift = 0;
            if (unit == "k" || unit == "kb" || unit == "kib") shift = 10;
            if (unit == "m" || unit == "mb" || unit == "mib") shift = 20;
            if (unit == "g" || unit == "gb" || unit == "gib") shift = 30;
            if (unit == "t" || unit == "tb" || unit == "tib") shift = 40;
            if (shift < 0) return "\"" + text + "\": unknown unit (B, KiB, MiB, GiB or TiB)";
            // Compared before the shift below, so that it cannot overflow: for GiB the largest
            // number accepted is 8589934591, which is INT64_MAX >> 30.
            if (number > (INT64_MAX >> shift)) return "\"" + text + "\" is too large";
            if (number == 0) return "\"" + text + "\": a size of at least 1 byte is needed";
            text = std::to_string(number << shift);
            return "";
          },
          "SIZE"};
}

}  // namespace

// Both bounds are included. The text is only examined, never rewritten, unlike in SizeValue.
CLI::Validator CountIn(int64_t low, int64_t high) {
  return {[low, high](std::string& text) -> std::string {
            int64_t number = 0;
            size_t used = 0;
            // Digits must fill the whole text: "12x" stops at used 2 of 3 characters and is
            // refused, as are "-1" and an empty text.
            if (!LeadingNumber(text, &number, &used) || used != text.size()) {
              return "\"" + text + "\" is not a whole number";
            }
            if (number < low || number > high) {
              return std::to_string(number) + " is out of the range " + std::to_string(low) + " to " +
                     std::to_string(high);
            }
            return "";
          },
          "N"};
}

// value must hold its default when this is called, as the help text is built from it here. CLI11
// keeps the reference and writes to it while parsing, so it must outlive the parse.
void AddSizeOption(CLI::App& app, const char* option, int64_t& value, const std::string& what) {
  // transform, not check, because CLI11 discards the changes a check makes to the text, and the
  // suffix would then reach the number conversion.
  app.add_option(option, value, what + " (default " + io::SizeText(value) + ")")
      ->option_text("SIZE")
      ->transform(SizeValue());
}

// 0 is inside the accepted range because it stands for the automatic choice, not for no threads.
void AddThreadOption(CLI::App& app, int& threads) {
  app.add_option("--threads", threads,
                 "Threads that make a frame, at most (default 0: one for each core, up to 64, for a\n"
                 "scene whose frames can pay for them; one for a small scene). Each stage uses only as\n"
                 "many as its work pays for; the bytes are the same for any count.")
      ->option_text("N")
      ->check(CountIn(0, 64));
}

// The options belong to the group's own App, so DescribeCommand lists them under "groups" and not
// among the command's options. limits is bound by reference and must outlive the parse.
void AddLimitOptions(CLI::App& app, LoadLimitsQF& limits) {
  CLI::App& options = *app.add_option_group("Limits", "What a scene load may read and allocate");
  AddSizeOption(options, LoadLimitsQF::kSceneBytesOption, limits.sceneBytes, "Largest scene file read");
  // The range ends one short of kAnySide, so that value cannot be given on the command line.
  options
      .add_option(LoadLimitsQF::kTextureSideOption, limits.textureSide,
                  "Widest and highest texture whose texel file is read (default " +
                      std::to_string(limits.textureSide) + ")")
      ->option_text("N")
      ->check(CountIn(1, LoadLimitsQF::kAnySide - 1));
  AddSizeOption(options, LoadLimitsQF::kTexelBudgetOption, limits.texelBudget,
                "Texels all the textures of a scene hold together");
  AddSizeOption(options, LoadLimitsQF::kRecordBytesOption, limits.recordBytes,
                "Memory the records of a scene (lattices, meshes, vertices, triangles) take together");
  AddSizeOption(options, LoadLimitsQF::kBackgroundBytesOption, limits.backgroundBytes,
                "Largest background file read");
  // "8192 x 8192" is fixed text beside a default printed from limits; a new default needs both to
  // agree.
  options
      .add_option(LoadLimitsQF::kBackgroundPixelsOption, limits.backgroundPixels,
                  "Most pixels a background may declare (default " + std::to_string(limits.backgroundPixels) +
                      ", 8192 x 8192)")
      ->option_text("N")
      ->check(CountIn(1, INT64_MAX));
}

// Gives no figures: the defaults appear in the help of the options above.
std::string LimitsHelpText() {
  return "Limits: a scene file over the size limit is not read; a texture wider or higher than the texture\n"
         "limit, or one whose texels would take the scene past the texel budget, is loaded without its\n"
         "texel file, with a warning naming the file, its line and the limit; a background past its limits\n"
         "is not decoded. The Limits options raise them; SIZE takes KiB, MiB or GiB after the number.\n";
}
