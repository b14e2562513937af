// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "app/animated_view.h"
#include "loader/limits.h"
#include "view/palette.h"
#include "view/view_values.h"

// The options that say what is shown and how: the scene, its placement and
// turn, and the background. The viewer and `qf render` both take them,
// defined here once.
//
//   SCENE                 a scene of one's own: fitted to the view, the lattice
//                         "Tazu" turning if it has one and every lattice if not,
//                         over a plain background
//   --scene FILE          a scene placed as the demo is (the start-up placement,
//                         only "Tazu" turns) over the demo's background
//   (neither)             the demo
struct ViewOptionsQF {
  std::string scene;
  std::string sceneFile;
  bool fit = false;
  bool noFit = false;
  std::string turn;
  std::string spin;
  std::string background;
  std::string backgroundColor;
  // The picture and the camera: the size, the turning lattices' start
  // angles, the zoom, and the turns run before the first picture (-1: as
  // the program decides).
  std::string size;
  std::string view;
  std::string zoom;
  int turns = -1;
  // A palette the picture is shown in: a name or a file.
  std::string palette;
  // What the scene and the background may make the program read and
  // allocate (app/limit_options.h).
  LoadLimitsQF limits;
  // Threads that make a frame, at most; 0: one for each core.
  int threads = 0;
};

void AddViewOptions(CLI::App& app, ViewOptionsQF& options);

// The view's settings for the parsed options; false with the reason in
// *error (as "--spin: ..."). program starts the view's messages.
bool MakeViewSettings(const ViewOptionsQF& options, const std::string& program, ViewQF::Settings* settings,
                      std::string* error);

// The options, as a shell reads them, that name what the given options show
// - the scene, its placement and turn, the background, the size - and
// those that put a view in the pose given: the start angles and the zoom it
// has reached and the turns that lead there (and --redraw when its last
// frame was drawn again without a turn). `qf render` with both draws the
// frame the view shows.
// (PoseOptionsText, view/view_values.h, writes the second.)
std::string SceneOptionsText(const ViewOptionsQF& given);

// A CLI11 check for a whole number in [low, high] that calls a non-number a
// non-number.
CLI::Validator WholeNumber(long long low, long long high);
// A whole text that is a finite decimal number ("nan" and "inf" are not),
// as strtod reads it; false otherwise.
bool ParseFinite(const std::string& text, double* value);
// The same check as WholeNumber for a finite decimal number in [low, high].
CLI::Validator DecimalNumber(double low, double high);
