// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quillfen/export.h"

namespace quillfen {

// Where a scene stands in front of the viewer, and which of its lattices
// turn unless Options::turn names one.
enum class Placement {
  // Fitted to the view, turning "Tazu" when the scene has it and every
  // lattice when not: `quillfen SCENE`, `qf render SCENE`.
  kFitted,
  // The demo's start-up placement, turning as kFitted does: SCENE --no-fit.
  kStartUp,
  // The start-up placement with "Tazu" alone turning, nothing when the scene
  // has no lattice of that name: the demo, `qf render --scene FILE`.
  kDemo,
};

// What loading a scene may read and allocate: the programs' limits and
// their defaults (`qf render --help` lists the options that raise them).
struct Limits {
  int64_t sceneBytes = int64_t{256} << 20;      // --max-scene-size
  int32_t textureSide = 4096;                   // --max-texture-size
  int64_t texelBudget = int64_t{256} << 20;     // --texel-budget
  int64_t recordBytes = int64_t{2} << 30;       // --max-scene-memory
  int64_t backgroundBytes = int64_t{64} << 20;  // --max-background-size
  int64_t backgroundPixels = int64_t{1} << 26;  // --max-background-pixels
};

// How a view shows a scene: the options `qf render` takes for the same,
// with the same defaults (the option's name beside each). A picture made
// with them has the pixels `qf render --png` writes with those options.
struct Options {
  Placement placement = Placement::kFitted;  // SCENE, --no-fit, --scene
  // The lattice that turns (--turn); "" as the placement says.
  std::string turn;
  // Degrees a turn about x, y and z, each -359..359 (--spin).
  std::array<int, 3> spin = {1, 2, 1};
  // The picture in pixels, each side 2..16384 (--size); the 8-bit surface
  // is one pixel narrower and shorter.
  int32_t width = 481;
  int32_t height = 361;
  // The camera: the turning lattices turned by yaw, pitch and roll degrees
  // before the first turn (--view), how many times nearer than the
  // placement the view looks, 0.001..1000 (--zoom), and the turns run
  // before a picture is taken (--turns; the first turn only composes the
  // rectangles of before any frame, so 2 shows the scene).
  std::array<int, 3> view = {0, 0, 0};
  double zoom = 1.0;
  int turns = 2;
  // The placed scene drawn twice before the turns, as the viewer draws a
  // scene that a key or a reload placed again (--redraw).
  bool redraw = false;
  // The palette the picture is shown in (--palette): a palette's name
  // (PaletteNames()) or a file - a GIMP .gpl, a list of #rrggbb colours or
  // a PNG of at most 256 colours -, or its colours, 0xRRGGBB, 1 to 256 of
  // them. Neither: the system colour map.
  std::string palette;
  std::vector<uint32_t> paletteColors;
  // An image file under the scene (--background: JPEG or PNG), or the plain
  // colour 0xRRGGBB (--background-color; ParseColor reads its names).
  std::string background;
  uint32_t backgroundColor = 0x333366;
  // The background left out of an RGBA picture: alpha 0 over black
  // (--transparent).
  bool transparent = false;
  // Threads that draw a frame in bands, at most, 0..64 (--threads); 0
  // leaves them to the renderer's rule for the scene (one for each core
  // for a scene whose frames pay for them). The same bytes for any count.
  int threads = 0;
};

// The palettes kept by name: "name, name, ...".
QUILLFEN_API std::string PaletteNames();

// A colour as --background-color takes it, "#rrggbb", "rrggbb" or one of
// ColorNames() ("plain" is the default background), as 0xRRGGBB for
// Options::backgroundColor. Throws Error for anything else.
QUILLFEN_API uint32_t ParseColor(const std::string& text);
QUILLFEN_API std::string ColorNames();

}  // namespace quillfen
