// SPDX-License-Identifier: MIT
#include "scene/lattice.h"

#include "scene/stride_prefetch.h"

// Keeps a group of meshes in one transform tree and measures the screen area they cover. AddMesh
// appends a mesh and makes the lattice its transform parent, which LinkMesh can replace by another
// mesh. Morph goes through the list once, front to back, so a linked mesh reads its parent's new
// matrix just when that parent stands earlier in the list. Bounds reads the clip polygons, or the
// rectangles found from them, so it describes the polygons last made and not a pose set since.
LatticeQF::LatticeQF() {
  origin->z = kDefaultDepth;
  origin->wz = kDefaultDepth;
}

LatticeQF::~LatticeQF() {
  meshTail_.Forget();
  if (meshes == nullptr) return;
  Frame<MeshQF>* node = static_cast<Frame<MeshQF>*>(meshes->LastEntry());
  while (node != nullptr) {
    Frame<MeshQF>* before = node->Prev();
    delete node->item;
    delete node;
    node = before;
  }
  meshes = nullptr;
}

void LatticeQF::Morph() {
  // The lattice comes first: its meshes read its matrix and world origin in their own Morph.
  MorphQF::Morph();
  for (Frame<MeshQF>* node = meshes; node != nullptr; node = node->Next()) node->item->Morph();
}

void LatticeQF::AddMesh(MeshQF* mesh, const char* name) {
  auto* node = new Frame<MeshQF>(mesh, name);
  mesh->Owner(this);
  meshTail_.Append(meshes, node);
}

MeshQF* LatticeQF::FindMesh(const char* name) {
  if (meshes == nullptr) return nullptr;
  Frame<MeshQF>* node = meshes->Find(name);
  return node != nullptr ? node->item : nullptr;
}

// Changes the transform parent alone: the second mesh stays in the list, and the lattice still
// deletes it. If either name is not found, nothing changes.
void LatticeQF::LinkMesh(const char* first, const char* second) {
  MeshQF* ownerMesh = FindMesh(first);
  MeshQF* ownedMesh = FindMesh(second);
  if (ownerMesh != nullptr && ownedMesh != nullptr) ownedMesh->Owner(ownerMesh);
}

void LatticeQF::RemoveMesh(const char* name) {
  if (meshes == nullptr) return;
  Frame<MeshQF>* node = meshes->Find(name);
  if (node == nullptr) return;
  meshTail_.Forget();
  // The head moves on while the node can still be read.
  if (node == meshes) meshes = node->Next();
  delete node->item;
  delete node;
}

void LatticeQF::Bounds() {
  // Starting from the origin's screen point keeps the rectangle valid with no polygons: an origin
  // at (100, 80) alone gives 96..104 by 76..84 after the margin.
  left = right = origin->sx;
  top = bottom = origin->sy;
  for (Frame<MeshQF>* mesh = meshes; mesh != nullptr; mesh = mesh->Next()) {
    const MeshQF::CoveredQF& covered = mesh->item->covered;
    if (covered.known) {
      // A mesh known to have no clip vertex adds nothing, and its stored zeros must not pull the
      // rectangle to the corner.
      if (covered.any) {
        if (covered.left < left) left = covered.left;
        if (covered.right > right) right = covered.right;
        if (covered.top < top) top = covered.top;
        if (covered.bottom > bottom) bottom = covered.bottom;
      }
      continue;
    }
    StridePrefetchQF ahead;
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      ahead.Step(node, node->item);
      const TriangleQF& triangle = *node->item;
      for (int i = 0; i < triangle.clipCount && i < TriangleQF::kClipSize; ++i) {
        const VertexQF& v = triangle.clip[i];
        if (v.x < left) left = v.x;
        if (v.x > right) right = v.x;
        if (v.y < top) top = v.y;
        if (v.y > bottom) bottom = v.y;
      }
    }
  }
  left = Add16(left, -kBoundsMargin);
  top = Add16(top, -kBoundsMargin);
  right = Add16(right, kBoundsMargin);
  bottom = Add16(bottom, kBoundsMargin);
}

void LatticeQF::ForgetCovered() {
  for (Frame<MeshQF>* mesh = meshes; mesh != nullptr; mesh = mesh->Next()) mesh->item->covered.known = false;
}
