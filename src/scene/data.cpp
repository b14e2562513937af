// SPDX-License-Identifier: MIT
#include "scene/data.h"

// Keeps a list of named lattices, deleted along with their nodes, and a flat list of triangles, of
// which only the nodes are freed. Lookups walk these lists from the head. Teardown may clear the
// triangle entries last because freeing an entry never reads its item.
DataQF::~DataQF() {
  ClearLattices();
  ClearTriangles();
}

LatticeQF* DataQF::CreateLattice(const char* name) {
  auto* lattice = new LatticeQF();
  auto* node = new Frame<LatticeQF>(lattice, name);
  lattice->Owner(this);
  latticeTail_.Append(lattices, node);
  return lattice;
}

// Names are stored cut to 79 characters, so a longer one is not found by its full text. Among
// equal names the earliest created wins.
LatticeQF* DataQF::FindLattice(const char* name) {
  if (lattices == nullptr) return nullptr;
  Frame<LatticeQF>* node = lattices->Find(name);
  return node != nullptr ? node->item : nullptr;
}

MeshQF* DataQF::FindMesh(const char* latticeName, const char* meshName) {
  LatticeQF* lattice = FindLattice(latticeName);
  return lattice != nullptr ? lattice->FindMesh(meshName) : nullptr;
}

void DataQF::DeleteLattice(const char* name) {
  LatticeQF* lattice = FindLattice(name);
  if (lattice == nullptr) return;
  for (Frame<MeshQF>* mesh = lattice->meshes; mesh != nullptr; mesh = mesh->Next()) {
    for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
      RemoveTriangle(node->item);
    }
  }
}

// Linking behind the head takes the same time however long the list is. Duplicates are not
// checked: a triangle registered twice needs two removals.
void DataQF::RegisterTriangle(TriangleQF* triangle) {
  auto* node = new Entry<TriangleQF>(triangle);
  if (triangles == nullptr) {
    triangles = node;
  } else {
    triangles->AddEntry(node);
  }
}

void DataQF::RemoveTriangle(TriangleQF* triangle) {
  if (triangles == nullptr) return;
  Entry<TriangleQF>* node = triangles->Find(triangle);
  if (node == nullptr) return;
  // The head must move on before the delete, which clears the node's links.
  if (node == triangles) triangles = node->next;
  delete node;
}

void DataQF::ClearTriangles() {
  Entry<TriangleQF>* node = triangles;
  while (node != nullptr) {
    Entry<TriangleQF>* after = node->next;
    delete node;
    node = after;
  }
  triangles = nullptr;
}

void DataQF::ClearLattices() {
  latticeTail_.Forget();
  Frame<LatticeQF>* node = lattices;
  while (node != nullptr) {
    Frame<LatticeQF>* after = node->Next();
    delete node->item;
    delete node;
    node = after;
  }
  lattices = nullptr;
}

// Neg16 wraps: 10 becomes -10, but -32768 stays -32768.
void DataQF::Translate(Coord dx, Coord dy, Coord dz) {
  MorphQF::Translate(Neg16(dx), Neg16(dy), Neg16(dz));
}

void DataQF::Rotate(Coord ax, Coord ay, Coord az) {
  MorphQF::Rotate(Neg16(ax), Neg16(ay), Neg16(az));
}
