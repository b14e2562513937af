// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "app/animated_view.h"
#include "loader/limits.h"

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
struct ViewOptions {
  std::string scene;
  std::string sceneFile;
  bool fit = false;
  bool noFit = false;
  std::string turn;
  std::string spin;
  std::string background;
  std::string backgroundColor;
  // What the scene and the background may make the program read and
  // allocate (app/limit_options.h).
  LoadLimitsQF limits;
  // 0: one thread.
  int threads = 0;
};

void AddViewOptions(CLI::App& app, ViewOptions& options);

// The view's settings for the parsed options; false with the reason in
// *error (as "--spin: ..."). program starts the view's messages.
bool MakeViewSettings(const ViewOptions& options, const std::string& program, ViewQF::Settings* settings,
                      std::string* error);

// "#rrggbb", "rrggbb" or a colour's name; false when it is none of them.
bool ParseColor(const std::string& text, uint32_t* color);
// "AX,AY,AZ", whole degrees in -359..359; false otherwise.
bool ParseSpin(const std::string& text, Coord spin[3]);

// A CLI11 check for a whole number in [low, high] that calls a non-number a
// non-number.
CLI::Validator WholeNumber(long long low, long long high);
// A whole text that is a finite decimal number ("nan" and "inf" are not),
// as strtod reads it; false otherwise.
bool ParseFinite(const std::string& text, double* value);
// The same check as WholeNumber for a finite decimal number in [low, high].
CLI::Validator DecimalNumber(double low, double high);
