// SPDX-License-Identifier: MIT
#include "app/view_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/demo_files.h"
#include "app/limit_options.h"
#include "kit/color_map.h"

namespace {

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

std::string ColorNames() {
  std::string names;
  for (const NamedColorQF& c : kColors) names += std::string(names.empty() ? "" : ", ") + c.name;
  return names;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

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
  for (const char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  const unsigned long value = std::strtoul(hex.c_str(), nullptr, 16);
  *color = PackRgb32(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                     static_cast<uint8_t>(value));
  return true;
}

bool ParseSpin(const std::string& text, Coord spin[3]) {
  const char* at = text.c_str();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*at != ',') return false;
      ++at;
    }
    if (*at == '\0' || std::isspace(static_cast<unsigned char>(*at)) != 0) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(at, &end, 10);
    if (end == at || errno != 0 || value < -359 || value > 359) return false;
    spin[i] = static_cast<Coord>((value + 360) % 360);
    at = end;
  }
  return *at == '\0';
}

CLI::Validator WholeNumber(long long low, long long high) {
  return {[low, high](const std::string& text) -> std::string {
            char* end = nullptr;
            errno = 0;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || end == text.c_str() || *end != '\0' ||
                std::isspace(static_cast<unsigned char>(text[0])) != 0)
              return "\"" + text + "\" is not a number";
            if (errno == ERANGE || value < low || value > high)
              return text + " is out of range: it must be " + std::to_string(low) + " to " +
                     std::to_string(high);
            return "";
          },
          "", "WholeNumber"};
}

bool ParseFinite(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

CLI::Validator DecimalNumber(double low, double high) {
  return {[low, high](const std::string& text) -> std::string {
            double value = 0;
            if (!ParseFinite(text, &value) || std::isspace(static_cast<unsigned char>(text[0])) != 0)
              return "\"" + text + "\" is not a number";
            if (value < low || value > high) {
              std::ostringstream range;
              range << text << " is out of range: it must be " << low << " to " << high;
              return range.str();
            }
            return "";
          },
          "", "DecimalNumber"};
}

void AddViewOptions(CLI::App& app, ViewOptions& options) {
  app.add_option("SCENE", options.scene,
                 "A scene file: fitted to the view, the lattice \"Tazu\" turning (or every lattice when it\n"
                 "has none), over a plain background. Its texel files are found beside it.");
  app.add_option("--scene", options.sceneFile,
                 "A scene file placed as the demo is: the start-up placement, \"Tazu\" turning, over the\n"
                 "demo's background");
  app.add_flag("--fit", options.fit, "Fit the scene to the view (the default for SCENE)");
  app.add_flag("--no-fit", options.noFit,
               "Keep the start-up placement (the default for --scene and the demo)");
  app.add_option("--turn", options.turn,
                 "The lattice that turns (default \"Tazu\" if present, else every lattice)");
  app.add_option("--spin", options.spin, "Degrees per turn about x, y and z (default 1,2,1)")
      ->type_name("AX,AY,AZ")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            Coord spin[3];
            return ParseSpin(text, spin)
                       ? ""
                       : "\"" + text + "\" is not three whole degrees AX,AY,AZ in -359..359";
          },
          "", "Spin"));
  app.add_option("--background", options.background,
                 "A JPEG or PNG under the scene; one that cannot be had is a note and a plain colour");
  app.add_option("--background-color", options.backgroundColor,
                 "The plain background's colour: #rrggbb or a name:\n" + ColorNames())
      ->type_name("COLOR")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            uint32_t color = 0;
            return ParseColor(text, &color) ? "" : "\"" + text + "\" is not #rrggbb or a colour's name";
          },
          "", "Color"));
  app.get_option("--fit")->excludes(app.get_option("--no-fit"));
  app.add_option("--threads", options.threads,
                 "Threads that draw a frame, in bands (the same bytes for any count; default 1: on the\n"
                 "scenes measured so far more threads do not pay). A frame of many small polygons is\n"
                 "drawn on one thread all the same.")
      ->check(WholeNumber(1, 64));
  AddLimitOptions(app, options.limits);
}

bool MakeViewSettings(const ViewOptions& options, const std::string& program, ViewQF::Settings* settings,
                      std::string* error) {
  ViewQF::Settings s;
  ViewSettingsQF& view = s.view;
  s.program = program;
  if (!options.scene.empty() && !options.sceneFile.empty()) {
    *error = "give the scene either as SCENE or with --scene, not both";
    return false;
  }
  if (!options.scene.empty()) {
    view.scene = options.scene;
    s.background.clear();
    view.fit = true;
    view.chooseTurning = true;
    s.title = std::string(s.title) + " - " + BaseName(options.scene);
  } else {
    view.scene = options.sceneFile.empty() ? DemoFile(startup::kSceneFile) : options.sceneFile;
    s.background = DemoFile(startup::kBackgroundFile);
  }
  if (options.fit) view.fit = view.chooseTurning = true;
  if (options.noFit) view.fit = false;
  if (!options.turn.empty()) {
    view.chooseTurning = true;
    view.turn = options.turn;
  }
  if (!options.spin.empty() && !ParseSpin(options.spin, view.spin)) {
    *error = "--spin: \"" + options.spin + "\" is not three whole degrees AX,AY,AZ";
    return false;
  }
  if (!options.backgroundColor.empty()) {
    if (!ParseColor(options.backgroundColor, &view.backgroundColor)) {
      *error = "--background-color: \"" + options.backgroundColor + "\" is not #rrggbb or a colour's name";
      return false;
    }
    s.background.clear();
  }
  if (!options.background.empty()) s.background = options.background;
  view.limits = options.limits;
  if (options.threads > 0) view.threads = options.threads;
  *settings = s;
  return true;
}
