// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "kit/color_map.h"
#include "loader/limits.h"
#include "scene/fixed.h"
#include "view/startup.h"

// The colour of the background when no image is given or it cannot be had.
inline constexpr uint32_t kPlainBackground = PackRgb32(51, 51, 102);

// What a view shows and how, whatever shows it: the window, `qf render`,
// `qf bench` or the page. The defaults are the demo as it always ran: the
// start-up placement and the lattice "Tazu" turning by (1, 2, 1).
struct ViewSettingsQF {
  // The scene file, and the name messages call it by.
  std::string scene = startup::kSceneFile;
  // What loading the scene may read and allocate.
  LoadLimitsQF limits;
  // Threads that draw a frame, in bands; the bytes are the same for any
  // count.
  int threads = 1;
  // Fitted to the view (placement::FitScene) or placed as the demo is.
  bool fit = false;
  // Which lattices turn: false keeps the demo's rule (only "Tazu"); true
  // turns placement::TurningLattices(turn).
  bool chooseTurning = false;
  std::string turn;
  Coord spin[3] = {startup::kSpin[0], startup::kSpin[1], startup::kSpin[2]};
  // The plain background's colour.
  uint32_t backgroundColor = kPlainBackground;
  // Composes the frame over the background, or only renders the surface
  // and finds the rectangles (for a run that shows no picture).
  bool compose = true;
  // Pauses by itself after this many turns (2: once the scene is on the
  // screen); 0 never.
  int pauseAfter = 0;
};
