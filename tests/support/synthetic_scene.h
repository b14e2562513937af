// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <vector>

#include "render/render.h"

// A lattice of one mesh: a globe of rows x columns quads (two triangles
// each), wound to face outward, with flat, wireframe and textured bands.
inline LatticeQF* BuildGlobe(RenderQF& renderer, const char* name, int rows, int columns, Coord radius,
                             Coord depth) {
  LatticeQF* lattice = renderer.CreateLattice(name);
  lattice->Origin(0, 0, depth);
  auto* mesh = new MeshQF();
  lattice->AddMesh(mesh, "globe");

  TextureQF* textures[3];
  for (int i = 0; i < 3; ++i) {
    auto* t = new TextureQF();
    // Modes 1 to 3, one for each band.
    t->mode = static_cast<TextureQF::RenderMode>(i + 1);
    t->color = static_cast<unsigned char>(40 + 60 * i);
    t->width = 64;
    t->height = 64;
    t->AttachPixels(64 * 64);
    // The index steps every eight texels along a row and once more every eight rows, and stays
    // below 216.
    for (int k = 0; k < 64 * 64; ++k) t->pixels[k] = static_cast<unsigned char>((k / 8 + k / 512) % 216);
    t->AddVertex(new VertexQF(0, 0));
    t->AddVertex(new VertexQF(63, 0));
    t->AddVertex(new VertexQF(63, 63));
    mesh->AddTexture(t, i);
    textures[i] = t;
  }

  const double pi = 3.14159265358979;
  // A row holds columns + 1 vertices, because the seam is stored twice: with 4 columns, row 2
  // column 1 is 2 * 5 + 1 = 11.
  auto index = [columns](int r, int c) { return r * (columns + 1) + c; };
  // The vertices by number, as the mesh's list holds them (each number once).
  std::vector<VertexQF*> byNumber;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      // Latitude runs from pole to pole and longitude once round; rows and columns are divisors
      // and must be at least 1.
      const double lat = pi * r / rows - pi / 2, lon = 2 * pi * c / columns;
      byNumber.push_back(new VertexQF(static_cast<Coord>(radius * std::cos(lat) * std::cos(lon)),
                                      static_cast<Coord>(radius * std::sin(lat)),
                                      static_cast<Coord>(radius * std::cos(lat) * std::sin(lon))));
      // The loops run in index order, so a vertex's number is also its place in byNumber.
      mesh->AddVertex(byNumber.back(), index(r, c));
    }
  }
  int number = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Both triangles share the diagonal from (r, c) to (r + 1, c + 1).
      const int quad[2][3] = {{index(r, c), index(r + 1, c), index(r + 1, c + 1)},
                              {index(r, c), index(r + 1, c + 1), index(r, c + 1)}};
      for (const auto& corners : quad) {
        auto* t = new TriangleQF();
        for (int k : corners) t->AddVertex(byNumber[static_cast<size_t>(k)]);
        // Whole-number division splits the rows into thirds: with 6 rows, rows 0 and 1 take
        // texture 0, rows 4 and 5 texture 2.
        t->AddTexture(textures[(r * 3) / rows]);
        mesh->AddTriangle(t, number++);
        // The triangle goes to the renderer as well as to the mesh, with its corners and texture
        // already set.
        renderer.RegisterTriangle(t);
      }
    }
  }
  return lattice;
}
