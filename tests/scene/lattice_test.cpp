// SPDX-License-Identifier: MIT
#include "scene/lattice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the lattice: its starting values, the box around its screen points, its named list of
// meshes and their placing through owners. AddMesh stores a mesh under a name and makes the
// lattice its owner; LinkMesh or Owner can then put another mesh in that place. Bounds works from
// screen positions already set, and Morph carries world positions down from lattice to mesh to
// owned mesh.
TEST(Lattice, NewLatticeStandsAhead) {
  LatticeQF lattice;
  EXPECT_EQ(lattice.origin->z, 50);
  EXPECT_EQ(lattice.origin->wz, 50);
  EXPECT_EQ(lattice.origin->mz, 0);
  EXPECT_EQ(lattice.left, 0);
  EXPECT_EQ(lattice.bottom, 0);
}

struct BoundsCase {
  const char* name;
  Coord originX, originY;
  std::vector<std::pair<Coord, Coord>> clip;
  // Kept apart from clip.size(), so that a row can fill corners which must not count.
  Coord clipCount;
  Coord left, top, right, bottom;
};

TEST(Lattice, Bounds) {
  // The box reaches 4 beyond the outermost points. Corners at x 100 and 130 around an origin at
  // 120 give 100 - 4 = 96 and 130 + 4 = 134. In the last row 32765 + 4 wraps to -32767, so right
  // ends up below left.
  const BoundsCase cases[] = {
      {"origin only", 120, 60, {}, 0, 116, 56, 124, 64},
      {"clip vertices", 120, 60, {{100, 50}, {130, 90}}, 2, 96, 46, 134, 94},
      {"empty clip ignored", 120, 60, {{0, 0}, {300, 300}}, 0, 116, 56, 124, 64},
      {"16-bit wrap", 32765, -32767, {}, 0, 32761, 32765, -32767, -32763},
  };
  for (const auto& c : cases) {
    LatticeQF lattice;
    // No projection runs here, so the screen position is set by hand.
    lattice.origin->sx = c.originX;
    lattice.origin->sy = c.originY;
    auto* mesh = new MeshQF();
    auto* t = new TriangleQF();
    for (size_t i = 0; i < c.clip.size(); ++i) {
      t->clip[i].x = c.clip[i].first;
      t->clip[i].y = c.clip[i].second;
    }
    t->clipCount = c.clipCount;
    mesh->AddTriangle(t, 1);
    lattice.AddMesh(mesh, "m");
    lattice.Bounds();
    EXPECT_EQ(lattice.left, c.left) << c.name;
    EXPECT_EQ(lattice.top, c.top) << c.name;
    EXPECT_EQ(lattice.right, c.right) << c.name;
    EXPECT_EQ(lattice.bottom, c.bottom) << c.name;
  }
}

TEST(Lattice, MeshesKeepOrderAndOwner) {
  LatticeQF lattice;
  auto* a = new MeshQF();
  auto* b = new MeshQF();
  lattice.AddMesh(a, "Hull");
  lattice.AddMesh(b, "Fin");
  EXPECT_EQ(lattice.meshes->item, a);
  EXPECT_EQ(lattice.meshes->Next()->item, b);
  EXPECT_EQ(b->owner, &lattice);
  EXPECT_EQ(lattice.FindMesh("Fin"), b);
  EXPECT_EQ(lattice.FindMesh("Tail"), nullptr);
}

// AddMesh appends after whatever ends the list, also when nodes were added
// or removed by other means since its last append.
TEST(Lattice, AddMeshAppendsAfterTheListsLastNode) {
  LatticeQF lattice;
  const auto names = [&lattice] {
    std::string all;
    for (Frame<MeshQF>* node = lattice.meshes; node != nullptr; node = node->Next()) all += node->name;
    return all;
  };
  lattice.AddMesh(new MeshQF(), "A");
  lattice.AddMesh(new MeshQF(), "B");
  // X enters through the list and not through AddMesh, so a tail remembered from B would put C in
  // the wrong place.
  lattice.meshes->AddEntry(new Frame<MeshQF>(new MeshQF(), "X"));
  lattice.AddMesh(new MeshQF(), "C");
  EXPECT_EQ(names(), "ABXC");
  // Takes away the node appended last; D must then hang on X.
  lattice.RemoveMesh("C");
  lattice.AddMesh(new MeshQF(), "D");
  EXPECT_EQ(names(), "ABXD");
  // Removing the head moves meshes on to B, without disturbing the end of the list.
  lattice.RemoveMesh("A");
  lattice.AddMesh(new MeshQF(), "E");
  EXPECT_EQ(names(), "BXDE");
  Frame<MeshQF>* last = lattice.meshes->Next()->Next()->Next();
  ASSERT_STREQ(last->name, "E");
  EXPECT_EQ(last->next, nullptr);
  EXPECT_STREQ(last->Prev()->name, "D");
}

TEST(Lattice, LinkMesh) {
  LatticeQF lattice;
  auto* a = new MeshQF();
  auto* b = new MeshQF();
  lattice.AddMesh(a, "Hull");
  lattice.AddMesh(b, "Fin");
  // An unknown second name changes no owner.
  lattice.LinkMesh("Hull", "Tail");
  EXPECT_EQ(b->owner, &lattice);
  // The first name becomes the owner of the second.
  lattice.LinkMesh("Hull", "Fin");
  EXPECT_EQ(b->owner, a);
}

TEST(Lattice, RemoveMesh) {
  LatticeQF lattice;
  lattice.AddMesh(new MeshQF(), "Hull");
  auto* b = new MeshQF();
  lattice.AddMesh(b, "Fin");
  lattice.RemoveMesh("Nothing");
  // The head goes, so meshes must move to Fin and Fin's prev must become null.
  lattice.RemoveMesh("Hull");
  ASSERT_NE(lattice.meshes, nullptr);
  EXPECT_EQ(lattice.meshes->item, b);
  EXPECT_EQ(lattice.meshes->prev, nullptr);
  lattice.RemoveMesh("Fin");
  EXPECT_EQ(lattice.meshes, nullptr);
}

TEST(Lattice, MorphsMeshesInListOrderThroughOwners) {
  LatticeQF lattice;
  lattice.Origin(0, 0, 300);
  auto* hull = new MeshQF();
  auto* fin = new MeshQF();
  lattice.AddMesh(hull, "Hull");
  lattice.AddMesh(fin, "Fin");
  hull->Origin(10, 0, 0);
  fin->Origin(0, 5, 0);
  // Fin now reaches the lattice's 300 only through the hull: x 10 comes from the hull, y 5 is its
  // own.
  fin->Owner(hull);
  lattice.Morph();
  EXPECT_EQ(hull->origin->wx, 10);
  EXPECT_EQ(hull->origin->wz, 300);
  EXPECT_EQ(fin->origin->wx, 10);
  EXPECT_EQ(fin->origin->wy, 5);
  EXPECT_EQ(fin->origin->wz, 300);
}

}  // namespace
