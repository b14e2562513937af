// SPDX-License-Identifier: MIT
#include "scene/data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows the next links from the head, so comparing the result checks the registry's order as
// well as its members.
std::vector<TriangleQF*> Registered(const DataQF& data) {
  std::vector<TriangleQF*> out;
  for (auto* n = data.triangles; n != nullptr; n = n->next) out.push_back(n->item);
  return out;
}

TEST(Data, PlacementIsNegated) {
  DataQF data;
  data.Translate(60, 0, 0);
  EXPECT_EQ(data.origin->mx, -60);
  EXPECT_EQ(data.origin->wx, -60);
  // From angle 0, turning by 20 gives -20, which is kept as 340.
  data.Rotate(20, 0, 0);
  EXPECT_EQ(data.angleX, 340);
  data.Scale(2, 2, 2);
  EXPECT_EQ(data.scaleX, 1.0f);
  // The negation of -32768 wraps to -32768 in 16 bits, and -60 - 32768 =
  // -32828 wraps to 32708.
  data.Translate(-32768, 0, 0);
  EXPECT_EQ(data.origin->mx, 32708);
}

TEST(Data, LatticesByNameFirstCreatedWins) {
  DataQF data;
  LatticeQF* first = data.CreateLattice("Tazu");
  LatticeQF* second = data.CreateLattice("Tazu");
  EXPECT_NE(first, second);
  EXPECT_EQ(data.FindLattice("Tazu"), first);
  EXPECT_EQ(data.lattices->Next()->item, second);
  EXPECT_EQ(first->owner, &data);
  // Names match by case, so the lower-case spelling finds nothing.
  EXPECT_EQ(data.FindLattice("tazu"), nullptr);
}

TEST(Data, CreateLatticeAppendsAfterTheListsLastNode) {
  DataQF data;
  const auto names = [&data] {
    std::string all;
    for (Frame<LatticeQF>* node = data.lattices; node != nullptr; node = node->Next()) all += node->name;
    return all;
  };
  data.CreateLattice("A");
  data.CreateLattice("B");
  // X goes in through the list itself, not through CreateLattice, so C lands after it only if the
  // append finds the list's real last node.
  data.lattices->AddEntry(new Frame<LatticeQF>(new LatticeQF(), "X"));
  data.CreateLattice("C");
  EXPECT_EQ(names(), "ABXC");
  // After clearing, D has to become the new head; an append that still relied on the old last node
  // would touch a list that is gone.
  data.ClearLattices();
  data.CreateLattice("D");
  data.CreateLattice("E");
  EXPECT_EQ(names(), "DE");
  EXPECT_EQ(data.lattices->Next()->Prev(), data.lattices);
}

TEST(Data, FindMesh) {
  DataQF data;
  LatticeQF* lattice = data.CreateLattice("Tazu");
  auto* mesh = new MeshQF();
  lattice->AddMesh(mesh, "Hull");
  EXPECT_EQ(data.FindMesh("Tazu", "Hull"), mesh);
  EXPECT_EQ(data.FindMesh("Tazu", "Fin"), nullptr);
  EXPECT_EQ(data.FindMesh("Other", "Hull"), nullptr);
}

TEST(Data, TrianglesRegisterAfterHeadAndRemove) {
  DataQF data;
  LatticeQF* lattice = data.CreateLattice("L");
  auto* mesh = new MeshQF();
  lattice->AddMesh(mesh, "M");
  TriangleQF* t[4];
  for (int i = 0; i < 4; ++i) {
    t[i] = new TriangleQF();
    mesh->AddTriangle(t[i], i + 1);
    data.RegisterTriangle(t[i]);
  }
  // The first triangle becomes the head and each later one goes in right behind it: 0, then 0 1,
  // then 0 2 1, then 0 3 2 1.
  EXPECT_EQ(Registered(data), (std::vector<TriangleQF*>{t[0], t[3], t[2], t[1]}));
  // Never registered, so removing it must leave all four in place.
  TriangleQF stranger;
  data.RemoveTriangle(&stranger);
  EXPECT_EQ(Registered(data).size(), 4u);
  // Removing the head makes its successor, t[3], the new head.
  data.RemoveTriangle(t[0]);
  EXPECT_EQ(Registered(data), (std::vector<TriangleQF*>{t[3], t[2], t[1]}));
  // Empties the registry of the lattice's triangles, yet the lattice can still be found by name
  // afterwards.
  data.DeleteLattice("L");
  EXPECT_TRUE(Registered(data).empty());
  EXPECT_EQ(data.FindLattice("L"), lattice);
}

// A scene built through the model's own operations is freed once, with
// registered triangles outliving nothing: AddressSanitizer checks it.
TEST(Data, TeardownFreesSceneOnce) {
  auto* data = new DataQF();
  for (const char* name : {"A", "B"}) {
    LatticeQF* lattice = data->CreateLattice(name);
    auto* mesh = new MeshQF();
    lattice->AddMesh(mesh, "M");
    auto* texture = new TextureQF();
    texture->AttachPixels(8);
    texture->AddVertex(new VertexQF(0, 0));
    mesh->AddTexture(texture, 1);
    auto* v = new VertexQF(1, 2, 3);
    mesh->AddVertex(v, 1);
    auto* t = new TriangleQF();
    // The mesh and the triangle now both point to this vertex, and likewise to the texture below,
    // so teardown must not free either through both paths.
    t->AddVertex(v);
    t->AddTexture(texture);
    mesh->AddTriangle(t, 1);
    data->RegisterTriangle(t);
  }
  delete data;
}

}  // namespace
