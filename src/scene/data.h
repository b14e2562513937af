// SPDX-License-Identifier: MIT
#pragma once

#include "scene/entry.h"
#include "scene/lattice.h"
#include "scene/morph.h"
#include "scene/triangle.h"

// The scene registry, root of every owner chain. It owns the lattices and
// keeps a second list with every triangle of the scene, which it does not own.
// Its own transform is the viewer's placement with the sign negated.
class DataQF : public MorphQF {
 public:
  DataQF() = default;
  ~DataQF() override;

  LatticeQF* CreateLattice(const char* name);
  LatticeQF* FindLattice(const char* name);
  MeshQF* FindMesh(const char* latticeName, const char* meshName);
  void DeleteLattice(const char* name);
  void RegisterTriangle(TriangleQF* triangle);
  void RemoveTriangle(TriangleQF* triangle);
  void ClearTriangles();
  void ClearLattices();

  // The viewer's placement: these hide MorphQF's and pass negated values.
  void Translate(Coord dx, Coord dy, Coord dz);
  void Rotate(Coord ax, Coord ay, Coord az);
  void Scale(float /*fx*/, float /*fy*/, float /*fz*/) {}

  Entry<TriangleQF>* triangles = nullptr;
  Frame<LatticeQF>* lattices = nullptr;

 private:
  FrameTail<LatticeQF> latticeTail_;
};
