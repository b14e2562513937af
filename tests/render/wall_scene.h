// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "render/render.h"

// A lattice of layers of texture-mapped squares facing the viewer, each
// larger than the surface at its depth: a frame whose draw is all fill,
// enough of it for bands to pay on threads.
inline LatticeQF* BuildWall(RenderQF& renderer, const char* name, int layers) {
  LatticeQF* lattice = renderer.CreateLattice(name);
  lattice->Origin(0, 0, 0);
  auto* mesh = new MeshQF();
  lattice->AddMesh(mesh, "wall");
  auto* texture = new TextureQF();
  texture->mode = TextureQF::kTexture;
  texture->width = texture->height = 64;
  texture->AttachPixels(64 * 64);
  for (int k = 0; k < 64 * 64; ++k) texture->pixels[k] = static_cast<unsigned char>((k / 3 + k / 64) % 216);
  // One texture point for each corner of both triangles of a square.
  texture->AddVertex(new VertexQF(0, 0));
  texture->AddVertex(new VertexQF(63, 63));
  texture->AddVertex(new VertexQF(63, 0));
  mesh->AddTexture(texture, 0);
  int number = 0;
  for (int layer = 0; layer < layers; ++layer) {
    const auto z = static_cast<Coord>(300 + 15 * layer);
    VertexQF* corner[4] = {new VertexQF(-500, -400, z), new VertexQF(500, -400, z), new VertexQF(500, 400, z),
                           new VertexQF(-500, 400, z)};
    for (VertexQF* v : corner) mesh->AddVertex(v, number++);
    // Wound to face the viewer.
    for (const std::array<int, 3>& tri : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
      auto* t = new TriangleQF();
      for (int k = 0; k < 3; ++k) t->AddVertex(corner[tri[k]]);
      t->AddTexture(texture);
      mesh->AddTriangle(t, number++);
      renderer.RegisterTriangle(t);
    }
  }
  return lattice;
}
