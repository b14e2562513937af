// SPDX-License-Identifier: MIT
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests the limits, buffers, numbering and ownership of triangles, textures and meshes. A triangle
// only refers to its corners and texture, so these may live on the stack here. A texture frees the
// points it keeps and its texel buffer, and a mesh frees the vertices, triangles and textures
// added to it, so those come from new.
TEST(Triangle, KeepsFiveCornersAndFirstTexture) {
  TriangleQF t;
  VertexQF v[6];
  for (auto& corner : v) t.AddVertex(&corner);
  EXPECT_EQ(t.vertexCount, 5);
  EXPECT_EQ(t.vertices[4], &v[4]);
  EXPECT_EQ(t.clipCount, 0);
  TextureQF a, b;
  t.AddTexture(&a);
  t.AddTexture(&b);
  EXPECT_EQ(t.texture, &a);
}

// The five kept points are the texture's (freed with it: LeakSanitizer);
// with five held, a point handed in stays its caller's, untouched.
TEST(Texture, KeepsFivePointsAndLeavesASixthToItsCaller) {
  // Declared outside the block so that it outlives the texture, whose destruction must not touch
  // it.
  VertexQF sixth(6, 6);
  {
    TextureQF t;
    for (int i = 0; i < 5; ++i) t.AddVertex(new VertexQF(static_cast<Coord>(i), 0));
    t.AddVertex(&sixth);
    EXPECT_EQ(t.pointCount, 5);
    EXPECT_EQ(t.points[4]->sx, 4);
  }
  EXPECT_EQ(sixth.sx, 6);
  EXPECT_EQ(sixth.sy, 6);
}

TEST(Texture, SetTextureAttachesBufferOfProduct) {
  TextureQF t;
  t.width = 3;
  t.height = 4;
  // The arguments are multiplied into the texel count: 0 * 40 is 0, so no buffer appears.
  t.SetTexture(0, 40);
  EXPECT_EQ(t.pixels, nullptr);
  // 300 * 300 = 90000 does not fit in 16 bits, so the product and the count need a wider type.
  t.SetTexture(300, 300);
  ASSERT_NE(t.pixels, nullptr);
  EXPECT_EQ(t.pixelCount, 90000);
  EXPECT_EQ(t.width, 3);
  EXPECT_EQ(t.height, 4);
  t.SetTexture(2, 2);  // replaces and frees the first buffer
  EXPECT_EQ(t.pixelCount, 4);
  t.SetTexture(-2, 2);  // a negative product attaches nothing
  EXPECT_EQ(t.pixelCount, 4);
}

TEST(Texture, AttachPixelsZeroFillsOrEmpties) {
  TextureQF t;
  t.AttachPixels(4);
  ASSERT_NE(t.pixels, nullptr);
  EXPECT_EQ(t.pixels[3], 0);
  // Unlike a negative product in SetTexture, which keeps the buffer held, a negative count here
  // leaves the texture empty.
  t.AttachPixels(-5);
  EXPECT_EQ(t.pixels, nullptr);
  EXPECT_EQ(t.pixelCount, 0);
}

// Collects the numbers from head to end; a null head gives an empty vector.
std::vector<int32_t> Indices(Applicant<VertexQF>* head) {
  std::vector<int32_t> out;
  for (auto* n = head; n != nullptr; n = n->Next()) out.push_back(n->index);
  return out;
}

TEST(Mesh, VerticesStandAfterHead) {
  MeshQF mesh;
  for (int32_t i : {10, 11, 12, 13}) mesh.AddVertex(new VertexQF(0, 0, 0), i);
  EXPECT_EQ(Indices(mesh.vertices), (std::vector<int32_t>{10, 13, 12, 11}));
  EXPECT_EQ(mesh.vertices->Find(12), mesh.vertices->Next()->Next());
}

TEST(Mesh, DuplicateNumbersFindNearestHead) {
  struct Case {
    std::vector<int32_t> numbers;
    int expectedAdded;  // which addition Find(7) returns
  };
  // Later vertices go right behind the first. Numbers 5, 7, 7 are listed as 5, third, second, so
  // addition 2 is found; with 7, 5, 7 the head itself matches, which is addition 0.
  const Case cases[] = {{{5, 7, 7}, 2}, {{7, 5, 7}, 0}};
  for (const auto& c : cases) {
    MeshQF mesh;
    std::vector<VertexQF*> added;
    for (int32_t n : c.numbers) {
      added.push_back(new VertexQF(0, 0, 0));
      mesh.AddVertex(added.back(), n);
    }
    EXPECT_EQ(mesh.vertices->Find(7)->item, added[c.expectedAdded]);
  }
}

TEST(Mesh, MorphTransformsVerticesAndNewOriginIsZero) {
  MeshQF mesh;
  EXPECT_EQ(mesh.origin->x, 0);
  EXPECT_EQ(mesh.origin->wz, 0);
  auto* v = new VertexQF(100, 0, 0);
  mesh.AddVertex(v, 1);
  // The quarter turn about z shows in the vertex once Morph has run: (100, 0, 0) lands on (0, 100,
  // 0).
  mesh.Rotate(0, 0, 90);
  mesh.Morph();
  EXPECT_EQ(v->tx, 0);
  EXPECT_EQ(v->ty, 100);
}

// Destroying a mesh frees its vertices, triangles, textures with their
// texel buffers and points: AddressSanitizer and LeakSanitizer check it.
TEST(Mesh, DestructionFreesEverythingOnce) {
  auto* mesh = new MeshQF();
  auto* texture = new TextureQF();
  texture->AttachPixels(16);
  texture->AddVertex(new VertexQF(1, 2));
  mesh->AddTexture(texture, 1);
  for (int i = 0; i < 3; ++i) mesh->AddVertex(new VertexQF(0, 0, 0), i);
  auto* triangle = new TriangleQF();
  // The mesh holds this texture too, so the triangle must not free it.
  triangle->AddTexture(texture);
  mesh->AddTriangle(triangle, 1);
  delete mesh;
}

}  // namespace
