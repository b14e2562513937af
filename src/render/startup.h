// SPDX-License-Identifier: MIT
#pragma once

#include "scene/data.h"

// The viewer's fixed start-up placement and turn, shared by the window and
// the headless renderer so that both show the same frames.
namespace startup {

inline constexpr const char* kSceneFile = "circumvent.qfa";
inline constexpr const char* kBackgroundFile = "OxbelKiosk.jpeg";
inline constexpr const char* kAnimatedLattice = "Tazu";
inline constexpr int kSurfaceWidth = 480;
inline constexpr int kSurfaceHeight = 360;

// Finds the animated lattice and places the scene: the registry turned by
// (20, 0, 0), the lattice scaled by 2, the registry moved by (60, 0, 0).
// Returns the lattice, or null when the scene has none of that name (the
// registry is placed all the same).
inline LatticeQF* PlaceScene(DataQF& registry) {
  LatticeQF* lattice = registry.FindLattice(kAnimatedLattice);
  registry.DataQF::Rotate(20, 0, 0);
  if (lattice != nullptr) lattice->Scale(2.0f, 2.0f, 2.0f);
  registry.DataQF::Translate(60, 0, 0);
  return lattice;
}

// The animated lattice's turn, in degrees about x, y and z.
inline void TurnLattice(LatticeQF* lattice) {
  if (lattice != nullptr) lattice->Rotate(1, 2, 1);
}

// Every lattice's rectangle from the last frame's screen positions.
inline void BoundLattices(DataQF& registry) {
  for (Frame<LatticeQF>* node = registry.lattices; node != nullptr; node = node->Next()) node->item->Bounds();
}

}  // namespace startup
