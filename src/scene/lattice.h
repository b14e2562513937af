// SPDX-License-Identifier: MIT
#pragma once

#include "scene/entry.h"
#include "scene/mesh.h"
#include "scene/morph.h"

// A named group of meshes that moves as one. It keeps the screen rectangle it
// covered in the last frame, which the view restores and copies.
class LatticeQF : public MorphQF {
 public:
  // A new lattice stands 50 units ahead in its defined and world positions;
  // its first Morph through the registry replaces the world position.
  static constexpr Coord kDefaultDepth = 50;
  // Bounds widens the covered rectangle by this many pixels on every side.
  static constexpr Coord kBoundsMargin = 4;

  LatticeQF();
  ~LatticeQF() override;

  void Morph() override;

  void AddMesh(MeshQF* mesh, const char* name);
  MeshQF* FindMesh(const char* name);
  void LinkMesh(const char* first, const char* second);
  void RemoveMesh(const char* name);
  // From the meshes' covered rectangles where they are known
  // (MeshQF::covered), from their clip polygons where not.
  void Bounds();
  // Forgets every mesh's covered rectangle: its polygons are to change.
  void ForgetCovered();

  Frame<MeshQF>* meshes = nullptr;
  Coord left = 0, top = 0, right = 0, bottom = 0;

 private:
  FrameTail<MeshQF> meshTail_;
};
