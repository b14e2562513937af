// SPDX-License-Identifier: MIT
#pragma once

#include "scene/data.h"
#include "scene/lattice_name.h"
#include "scene/start_placement.h"

// The viewer's fixed start-up: the demo's files, the surface's size, the
// placement and the turn, which the window, the files and the page share
// so that all of them show the same frames.
namespace startup {

inline constexpr const char* kSceneFile = "circumvent.qfa";
inline constexpr const char* kBackgroundFile = "OxbelKiosk.jpeg";
// The picture the viewer shows: its window's frame, and what `qf render`
// writes. The 8-bit surface is one pixel narrower and shorter, as the view
// in the window always had it: the last column and row show the backdrop.
inline constexpr int kPictureWidth = 481;
inline constexpr int kPictureHeight = 361;
inline constexpr int kSurfaceWidth = kPictureWidth - 1;
inline constexpr int kSurfaceHeight = kPictureHeight - 1;

// Finds the turning lattice and places the scene: the registry turned by
// (20, 0, 0), the lattice scaled by 2, the registry moved by (60, 0, 0).
// Returns the lattice, or null when the scene has none of that name (the
// registry is placed all the same).
inline LatticeQF* PlaceScene(DataQF& registry) {
  LatticeQF* lattice = registry.FindLattice(kTurningLatticeName);
  registry.DataQF::Rotate(kStartTurnX, 0, 0);
  if (lattice != nullptr) lattice->Scale(kStartScale, kStartScale, kStartScale);
  registry.DataQF::Translate(kStartShiftX, 0, 0);
  return lattice;
}

// The turning lattice's turn, in degrees about x, y and z.
inline constexpr Coord kSpin[3] = {1, 2, 1};

inline void TurnLattice(LatticeQF* lattice) {
  if (lattice != nullptr) lattice->Rotate(kSpin[0], kSpin[1], kSpin[2]);
}

// Every lattice's rectangle from the last frame's screen positions.
inline void BoundLattices(DataQF& registry) {
  for (Frame<LatticeQF>* node = registry.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
}

}  // namespace startup
