// SPDX-License-Identifier: MIT
#include "scene/mesh.h"

// Frees the three lists a mesh owns, and rebuilds the mesh's matrix before putting every vertex
// through it, because Transform reads that matrix.
MeshQF::~MeshQF() {
  ClearVertices();
  ClearTriangles();
  ClearTextures();
}

void MeshQF::Morph() {
  MorphQF::Morph();
  for (Applicant<VertexQF>* node = vertices; node != nullptr; node = node->Next()) {
    Transform(node->item);
  }
}
