// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/projection.h"
#include "io/image_limits.h"
#include "kit/bitmap.h"
#include "kit/color_map.h"
#include "loader/limits.h"
#include "scene/fixed.h"
#include "view/startup.h"

// The colour of the background when no image is given or it cannot be had.
inline constexpr uint32_t kPlainBackground = PackRgb32(51, 51, 102);

// The sizes a picture may have: at least a pixel of surface, each side
// within what a bitmap holds (and so within the 16-bit screen range), and
// no more pixels than a few frames of which fit in memory.
inline constexpr int32_t kMinPictureSide = 2;
inline constexpr int32_t kMaxPictureSide = BBitmap::kMaxSide;
inline constexpr int64_t kMaxPicturePixels = io::kMaxImagePixels;

// The focal length that keeps the viewer's field of view - 200 pixels over
// its 360 rows - on the shorter side of a surface of another size.
constexpr int32_t FocalLengthFor(int32_t surfaceWidth, int32_t surfaceHeight) {
  const int64_t shorter = surfaceWidth < surfaceHeight ? surfaceWidth : surfaceHeight;
  const int64_t focal =
      (shorter * geometry::kFocalLength + startup::kSurfaceHeight / 2) / startup::kSurfaceHeight;
  return focal < 1 ? 1 : static_cast<int32_t>(focal);
}
static_assert(FocalLengthFor(startup::kSurfaceWidth, startup::kSurfaceHeight) == geometry::kFocalLength);

// What a view shows and how, whatever shows it: the window, `qf render`,
// `qf bench` or the page. The defaults are the demo as it always ran: the
// start-up placement and the lattice "Tazu" turning by (1, 2, 1).
struct ViewSettingsQF {
  // The picture, in pixels: the window's frame and each picture written.
  // The surface is one pixel narrower and shorter.
  int32_t width = startup::kPictureWidth;
  int32_t height = startup::kPictureHeight;
  // The scene file, and the name messages call it by.
  std::string scene = startup::kSceneFile;
  // The scene file's text, when it is held in memory rather than read from
  // `scene` (which then only names it), and the folder its texel files are
  // found in; every load of the view reads it.
  std::shared_ptr<const std::string> sceneText;
  std::string texelFolder;
  // What loading the scene may read and allocate.
  LoadLimitsQF limits;
  // Threads that make a frame, at most; 0 leaves them to the renderer's
  // rule for the scene loaded (RenderQF::ThreadsWorthStarting). The bytes
  // are the same for any count.
  int threads = 1;
  // Fitted to the view (placement::FitScene) or placed as the demo is.
  bool fit = false;
  // Which lattices turn: false keeps the demo's rule (only "Tazu"); true
  // turns placement::TurningLattices(turn).
  bool chooseTurning = false;
  std::string turn;
  Coord spin[3] = {startup::kSpin[0], startup::kSpin[1], startup::kSpin[2]};
  // The camera: the turning lattices turned by these degrees - yaw about
  // y, pitch about x, roll about z - once the scene is placed, and the zoom
  // (how many times nearer than the placement the view looks). Both are
  // where a restart goes back to.
  Coord startAngles[3] = {0, 0, 0};
  double zoom = 1.0;
  // The plain background's colour.
  uint32_t backgroundColor = kPlainBackground;
  // What each index of the surface shows (view/palette.h: a palette's
  // display map); null for the system colour map.
  std::shared_ptr<const std::array<uint32_t, 256>> colorMap;
  // Composes the frame over the background, or only renders the surface
  // and finds the rectangles (for a run that shows no picture).
  bool compose = true;
  // Pauses by itself after this many turns (2: once the scene is on the
  // screen); 0 never.
  int pauseAfter = 0;
};
