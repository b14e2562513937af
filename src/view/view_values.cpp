// SPDX-License-Identifier: MIT
#include "view/view_values.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kit/color_map.h"
#include "view/view_settings.h"

namespace {

// Turns the text values of a view into numbers and back: colours, degrees, picture sizes, zooms,
// shell words and the options of a pose. The parsers return false on bad text and write their
// outputs only once the whole text has passed, so what the caller held before survives a failure.
// Degrees and sizes share one whole-number reader that moves a cursor along the text and leaves
// separators, ranges and the end of the text to its caller.
struct NamedColorQF {
  const char* name;
  uint32_t color;
};

constexpr NamedColorQF kColors[] = {
    {"plain", kPlainBackground},          {"black", PackRgb32(0, 0, 0)},
    {"white", PackRgb32(255, 255, 255)},  {"gray", PackRgb32(128, 128, 128)},
    {"grey", PackRgb32(128, 128, 128)},   {"red", PackRgb32(255, 0, 0)},
    {"green", PackRgb32(0, 128, 0)},      {"blue", PackRgb32(0, 0, 255)},
    {"navy", PackRgb32(0, 0, 128)},       {"teal", PackRgb32(0, 128, 128)},
    {"silver", PackRgb32(192, 192, 192)}, {"maroon", PackRgb32(128, 0, 0)},
};

// A whole number starting at *at, no sign of space before it; false when
// there is none or it does not fit.
bool ReadWhole(const char*& at, long* value) {
  // strtol skips leading white space by itself, so without this test "10, 20,30" would pass.
  if (*at == '\0' || std::isspace(static_cast<unsigned char>(*at)) != 0) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale error would reject
  // a good number.
  errno = 0;
  *value = std::strtol(at, &end, 10);
  if (end == at || errno != 0) return false;
  at = end;
  return true;
}

}  // namespace

std::string ColorNames() {
  std::string names;
  for (const NamedColorQF& c : kColors) names += std::string(names.empty() ? "" : ", ") + c.name;
  return names;
}

bool ParseColor(const std::string& text, uint32_t* color) {
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedColorQF& c : kColors) {
    if (lower == c.name) {
      *color = c.color;
      return true;
    }
  }
  const std::string hex = !lower.empty() && lower[0] == '#' ? lower.substr(1) : lower;
  if (hex.size() != 6) return false;
  // strtoul would also take a sign or a "0x" prefix, so each character is checked first: "0x12ab"
  // has six but fails on the x.
  for (const char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  const unsigned long value = std::strtoul(hex.c_str(), nullptr, 16);
  *color = PackRgb32(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                     static_cast<uint8_t>(value));
  return true;
}

bool ParseDegrees(const std::string& text, Coord degrees[3]) {
  const char* at = text.c_str();
  Coord read[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*at != ',') return false;
      ++at;
    }
    long value = 0;
    if (!ReadWhole(at, &value) || value < -359 || value > 359) return false;
    // % keeps the sign of its left side, so 360 is added first: -90 becomes 270, and 90 becomes
    // 450, then 90.
    read[i] = static_cast<Coord>((value + 360) % 360);
  }
  if (*at != '\0') return false;
  for (int i = 0; i < 3; ++i) degrees[i] = read[i];
  return true;
}

bool ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  const char* at = text.c_str();
  long w = 0;
  long h = 0;
  if (!ReadWhole(at, &w) || (*at != 'x' && *at != 'X')) return false;
  ++at;
  if (!ReadWhole(at, &h) || *at != '\0') return false;
  if (w < kMinPictureSide || w > kMaxPictureSide || h < kMinPictureSide || h > kMaxPictureSide) return false;
  // Widened before multiplying, as long may have only 32 bits.
  if (int64_t{w} * h > kMaxPicturePixels) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool ParseZoom(const std::string& text, double* zoom) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan"; a NaN would slip through the range test below, where both
  // comparisons are false for it.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  if (value < kLeastZoom || value > kMostZoom) return false;
  *zoom = value;
  return true;
}

std::string FormatZoom(double zoom) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", zoom);
  return text;
}

std::string ShellWord(const std::string& word) {
  // An empty word is not plain: it must come out as '' or the shell would drop the argument.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_./,:=+@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string PoseOptionsText(const ViewPoseQF& pose) {
  std::string text;
  const auto add = [&text](const char* name, const std::string& value) {
    if (!text.empty()) text += ' ';
    text += name;
    if (!value.empty()) text += ' ' + value;
  };
  const Coord* a = pose.startAngles;
  // One angle other than 0 writes all three, since ParseDegrees takes no fewer.
  if (a[0] != 0 || a[1] != 0 || a[2] != 0) {
    add(kViewOption, std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]));
  }
  if (pose.zoom != 1.0) add(kZoomOption, FormatZoom(pose.zoom));
  add(kTurnsOption, std::to_string(pose.turns));
  if (pose.redrawn) add(kRedrawOption, "");
  return text;
}
