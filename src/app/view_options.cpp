// SPDX-License-Identifier: MIT
#include "app/view_options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/demo_files.h"
#include "app/limit_options.h"
#include "io/input_file.h"
#include "kit/color_map.h"
#include "platform/translation/translation_utils.h"
#include "view/palette.h"
#include "view/view_values.h"

namespace {

// A value that must name something: an empty one is refused, saying what
// to give, rather than taken as the option not given.
CLI::Validator Given(const std::string& what) {
  // CLI11 takes an empty result as acceptance and any other as the error text. The lambda holds
  // its own copy of what, since it runs long after this call has returned.
  return {
      [what](const std::string& text) -> std::string { return text.empty() ? "is empty: give " + what : ""; },
      "", "Given"};
}

}  // namespace

// strtoll skips leading space and stops at the first character it cannot use. So the check also
// asks that something was read, that reading reached the end and that no space came first: "12x",
// " 12" and "" are all called non-numbers.
CLI::Validator WholeNumber(long long low, long long high) {
  return {[low, high](const std::string& text) -> std::string {
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would refuse a good number.
            errno = 0;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || end == text.c_str() || *end != '\0' ||
                std::isspace(static_cast<unsigned char>(text[0])) != 0)
              return "\"" + text + "\" is not a number";
            // An overflowing text comes back as the nearest long long, which could lie within very
            // wide bounds; errno tells it apart.
            if (errno == ERANGE || value < low || value > high)
              return text + " is out of range: it must be " + std::to_string(low) + " to " +
                     std::to_string(high);
            return "";
          },
          "", "WholeNumber"};
}

// *value is written even when the answer is false. Leading space passes, as strtod skips it, and
// an overflow such as "1e999" becomes infinity and is refused by isfinite.
bool ParseFinite(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return !text.empty() && end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

CLI::Validator DecimalNumber(double low, double high) {
  return {[low, high](const std::string& text) -> std::string {
            double value = 0;
            // ParseFinite lets leading space through, so it is refused here, as WholeNumber does.
            if (!ParseFinite(text, &value) || std::isspace(static_cast<unsigned char>(text[0])) != 0)
              return "\"" + text + "\" is not a number";
            if (value < low || value > high) {
              // A stream prints the bounds in short form, 0.5 as "0.5", where std::to_string would
              // give "0.500000".
              std::ostringstream range;
              range << text << " is out of range: it must be " << low << " to " << high;
              return range.str();
            }
            return "";
          },
          "", "DecimalNumber"};
}

// CLI11 keeps references to the fields of options, so options must stay alive until app has
// parsed. The checks that parse a text do so into throwaway variables, only to refuse a bad one
// with a message while parsing; the field keeps the text, and MakeViewSettings parses it again
// into the settings.
void AddViewOptions(CLI::App& app, ViewOptionsQF& options) {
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
                 "The lattice that turns (default \"Tazu\" if present, else every lattice)")
      ->check(Given("a lattice's name"));
  app.add_option("--spin", options.spin, "Degrees per turn about x, y and z (default 1,2,1)")
      ->type_name("AX,AY,AZ")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            Coord spin[3];
            return ParseDegrees(text, spin)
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
  app.add_option("--size", options.size,
                 "The picture in pixels, the window's and each one written (default 481x361); the field\n"
                 "of view is the viewer's on the shorter side")
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            int32_t width = 0;
            int32_t height = 0;
            return ParseSize(text, &width, &height)
                       ? ""
                       : "\"" + text + "\" is not WIDTHxHEIGHT: two whole numbers from " +
                             std::to_string(kMinPictureSide) + " to " + std::to_string(kMaxPictureSide) +
                             ", at most " + std::to_string(kMaxPicturePixels) + " pixels in all";
          },
          "", "Size"));
  app.add_option(kViewOption, options.view,
                 "Start angles: the turning lattices turned by YAW degrees about y, PITCH about x and\n"
                 "ROLL about z before the first turn (default 0,0,0)")
      ->type_name("YAW,PITCH,ROLL")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            Coord angles[3];
            return ParseDegrees(text, angles)
                       ? ""
                       : "\"" + text + "\" is not three whole degrees YAW,PITCH,ROLL in -359..359";
          },
          "", "View"));
  app.add_option(kZoomOption, options.zoom,
                 "How many times nearer than at the start the view looks, as the wheel and + and - zoom\n"
                 "(default 1; 2 is twice as near)")
      ->type_name("Z")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            double zoom = 0;
            return ParseZoom(text, &zoom) ? ""
                                          : "\"" + text + "\" is not a number from " +
                                                FormatZoom(kLeastZoom) + " to " + FormatZoom(kMostZoom);
          },
          "", "Zoom"));
  app.add_option("--palette", options.palette,
                 "Show the picture in a palette: each colour as the nearest of the palette's (in CIELAB;\n"
                 "a palette of 256 is taken index for index). A name (" +
                     BuiltInPaletteNames() +
                     "),\n"
                     "the colours themselves ('#000000,#ffffff'), a GIMP .gpl or a file listing #rrggbb\n"
                     "colours, or a PNG of at most 256 colours")
      ->type_name("NAME|FILE")
      ->check(Given("a palette's name, its colours or a file"));
  // The value lands in an int, hence the upper bound. As a negative count is refused, -1 in the
  // field can only mean that the option was not given.
  app.add_option(kTurnsOption, options.turns,
                 "Turns to run before the first picture: the viewer starts there (paused there with\n"
                 "--paused); qf render takes its picture after them (default 2 with a picture, so that\n"
                 "it shows the scene, 1 otherwise)")
      ->check(WholeNumber(0, INT_MAX));
  // get_option throws for a name that is not defined yet, so this must come after both flags are
  // added.
  app.get_option("--fit")->excludes(app.get_option("--no-fit"));
  AddThreadOption(app, options.threads);
  AddLimitOptions(app, options.limits);
}

namespace {

// The space goes in only between words, so the text never starts with one. An empty value writes
// the name alone, as for a flag, so callers leave out an option whose value is empty.
void AddOption(std::string* text, const char* name, const std::string& value = "") {
  if (!text->empty()) *text += ' ';
  *text += name;
  if (!value.empty()) *text += ' ' + ShellWord(value);
}

}  // namespace

// The order is fixed, whatever order the options were typed in, and an option that was not given
// is left out rather than written with its default. The start angles, zoom, turns, threads and
// limits are not part of this text.
std::string SceneOptionsText(const ViewOptionsQF& given) {
  std::string text;
  if (!given.scene.empty()) text = ShellWord(given.scene);
  if (!given.sceneFile.empty()) AddOption(&text, "--scene", given.sceneFile);
  if (given.fit) AddOption(&text, "--fit");
  if (given.noFit) AddOption(&text, "--no-fit");
  if (!given.turn.empty()) AddOption(&text, "--turn", given.turn);
  if (!given.spin.empty()) AddOption(&text, "--spin", given.spin);
  if (!given.background.empty()) AddOption(&text, "--background", given.background);
  if (!given.backgroundColor.empty()) AddOption(&text, "--background-color", given.backgroundColor);
  if (!given.size.empty()) AddOption(&text, "--size", given.size);
  if (!given.palette.empty()) AddOption(&text, "--palette", given.palette);
  return text;
}

// Everything is built in a local s and copied out at the end, so a failure leaves *settings as it
// was and sets *error. The order matters: the kind of scene chooses the starting values first, and
// the explicit options then override them.
bool MakeViewSettings(const ViewOptionsQF& options, const std::string& program, ViewQF::Settings* settings,
                      std::string* error) {
  ViewQF::Settings s;
  ViewSettingsQF& view = s.view;
  s.program = program;
  // AddViewOptions declares only --fit and --no-fit as excluding each other, so this pair is
  // caught here.
  if (!options.scene.empty() && !options.sceneFile.empty()) {
    *error = "give the scene either as SCENE or with --scene, not both";
    return false;
  }
  if (!options.scene.empty()) {
    view.scene = options.scene;
    s.background.clear();
    view.fit = true;
    view.chooseTurning = true;
  } else {
    // For --scene and for the demo, fit and chooseTurning keep the defaults of the settings; both
    // get the demo's background.
    view.scene = options.sceneFile.empty() ? DemoFile(startup::kSceneFile) : options.sceneFile;
    s.background = DemoFile(startup::kBackgroundFile);
  }
  if (options.fit) view.fit = view.chooseTurning = true;
  // Clears fit alone: a SCENE given with --no-fit still has its turning lattice chosen, since
  // chooseTurning stays set.
  if (options.noFit) view.fit = false;
  if (!options.turn.empty()) {
    view.chooseTurning = true;
    view.turn = options.turn;
  }
  if (!options.spin.empty() && !ParseDegrees(options.spin, view.spin)) {
    *error = "--spin: \"" + options.spin + "\" is not three whole degrees AX,AY,AZ";
    return false;
  }
  // A colour also drops the demo's picture, which would otherwise remain the background.
  if (!options.backgroundColor.empty()) {
    if (!ParseColor(options.backgroundColor, &view.backgroundColor)) {
      *error = "--background-color: \"" + options.backgroundColor + "\" is not #rrggbb or a colour's name";
      return false;
    }
    s.background.clear();
  }
  // Comes after the colour, which clears the picture: with both options given, the picture is
  // named again and the colour stays in view.backgroundColor beside it.
  if (!options.background.empty()) s.background = options.background;
  if (!options.size.empty() && !ParseSize(options.size, &view.width, &view.height)) {
    *error = "--size: \"" + options.size + "\" is not WIDTHxHEIGHT";
    return false;
  }
  if (!options.view.empty() && !ParseDegrees(options.view, view.startAngles)) {
    *error = "--view: \"" + options.view + "\" is not three whole degrees YAW,PITCH,ROLL";
    return false;
  }
  if (!options.zoom.empty() && !ParseZoom(options.zoom, &view.zoom)) {
    *error = "--zoom: \"" + options.zoom + "\" is not a zoom";
    return false;
  }
  // This step can fail on more than the form of the text, as the palette may be a file; it is read
  // within options.limits, and the reason is passed on in *error.
  if (!options.palette.empty()) {
    PaletteQF palette;
    std::string why;
    if (!ReadPalette(options.palette, options.limits, ReadImageFile, &palette, &why)) {
      *error = "--palette: " + options.palette + ": " + why;
      return false;
    }
    // The palette is turned into its table of 256 once, here. The table is shared and constant, so
    // copies of the settings share it instead of copying it.
    view.colorMap = std::make_shared<const std::array<uint32_t, 256>>(DisplayMap(palette));
  }
  view.limits = options.limits;
  view.threads = options.threads;
  // Only a positive count replaces the settings' own value; -1 and 0 both leave it.
  if (options.turns > 0) s.turns = options.turns;
  // Written from the options as given, not from s, so defaults filled in above, such as the demo's
  // scene, do not appear.
  s.sceneOptions = SceneOptionsText(options);
  *settings = s;
  return true;
}
