// SPDX-License-Identifier: MIT
#include "geometry/projection.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks the projection c * focal / z + half, with the quotient truncated and the sum saturated to
// the range of Coord. Fixed cases pin down the integer version, which then serves as the reference
// for the double-precision ones. The last test runs Project over a whole lattice and checks which
// fields it writes.
struct ProjectCase {
  const char* name;
  Coord c, z, half;
  Coord expected;
};

// These rows use the default focal length, 200. At depth 0 the product stands undivided: 1 * 200 +
// 239 = 439. The product of 164 and 200 is 32800, past 16 bits, hence the rows beyond 163.
TEST(Project, Coordinates) {
  const ProjectCase cases[] = {
      {"column", 100, 200, 239, 339},
      {"row", -50, 200, 179, 129},
      {"no divide at depth 0", 1, 0, 239, 439},
      {"no divide at depth 0, row", 2, 0, 179, 579},
      {"beyond 163 is formed in 32 bits", 200, 400, 239, 339},
      {"negative beyond 163", -300, 100, 239, -361},
      {"saturates high", 32767, 0, 239, 32767},
      {"saturates low", -32768, 0, 0, -32768},
      {"negative depth", 100, -100, 239, 39},
  };
  for (const auto& c : cases) EXPECT_EQ(geometry::ProjectCoordinate(c.c, c.z, c.half), c.expected) << c.name;
}

TEST(Project, AnotherFocalLengthScalesAboutTheCentre) {
  // 100 * 400 / 200 + 239; 32767 * 32767 still fits the 32-bit product.
  EXPECT_EQ(geometry::ProjectCoordinate(100, 200, 239, 400), 439);
  // -50 * 1 / 200 truncates to 0; rounding down would give 178.
  EXPECT_EQ(geometry::ProjectCoordinate(-50, 200, 179, 1), 179);
  EXPECT_EQ(geometry::ProjectCoordinate(32767, 32767, 0, geometry::kMaxFocalLength), 32767);
  EXPECT_EQ(geometry::ProjectCoordinate(1, 0, 0, 300), 300);
}

// The quotient in double precision, one at a time and two at once, against
// the integer one, on every column of several depths and on random
// operands near whole quotients.
TEST(Project, InFrontTwinGivesTheIntegerQuotient) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400000; ++round) {
    // Depths run from 80, the near plane, to 32767; the in-front versions are not tried on
    // anything nearer.
    const auto z = static_cast<Coord>(80 + rng() % 32688);
    const int32_t focal = round % 3 == 0 ? geometry::kFocalLength : 1 + static_cast<int32_t>(rng() % 32767);
    auto c = static_cast<Coord>(rng());
    if (round % 2 == 0) {
      // Next to a whole quotient, where a rounding error would show.
      const int32_t k = static_cast<int32_t>(rng() % 400) - 200;
      // With z = 400, focal = 200 and k = 3, 1200 / 200 gives c = 6 and a quotient of exactly 3,
      // while 1199 / 200 gives c = 5 and 2.5.
      c = static_cast<Coord>((k * z + static_cast<int32_t>(rng() % 3) - 1) / (focal == 0 ? 1 : focal));
    }
    const auto half = static_cast<Coord>(rng() % 2000);
    ASSERT_EQ(geometry::ProjectInFront(c, z, half, focal), geometry::ProjectCoordinate(c, z, half, focal))
        << c << " " << z << " " << half << " " << focal;
    // The second coordinate and its half are drawn separately, so that a mix-up of column and row
    // shows.
    const auto other = static_cast<Coord>(rng());
    const auto otherHalf = static_cast<Coord>(rng() % 2000);
    Coord column = 0, row = 0;
    geometry::ProjectPointInFront(c, other, z, half, otherHalf, focal, &column, &row);
    ASSERT_EQ(column, geometry::ProjectCoordinate(c, z, half, focal)) << c << " " << z << " " << focal;
    ASSERT_EQ(row, geometry::ProjectCoordinate(other, z, otherHalf, focal))
        << other << " " << z << " " << focal;
  }
  for (const Coord z : {80, 81, 97, 199, 200, 4001, 32767}) {
    // The counter is wider than Coord, since a 16-bit one could not pass INT16_MAX to end the
    // loop.
    for (int32_t c = INT16_MIN; c <= INT16_MAX; ++c) {
      const auto x = static_cast<Coord>(c);
      ASSERT_EQ(geometry::ProjectInFront(x, z, 239, 200), geometry::ProjectCoordinate(x, z, 239, 200))
          << c << " " << z;
    }
  }
}

TEST(Project, LatticeOriginsAndClipVertices) {
  LatticeQF lattice;
  lattice.origin->wx = 1;
  lattice.origin->wy = 2;
  lattice.origin->wz = 0;
  auto* mesh = new MeshQF();
  lattice.AddMesh(mesh, "m");
  mesh->origin->wz = 200;
  mesh->origin->wx = 100;
  auto* t = new TriangleQF();
  mesh->AddTriangle(t, 1);
  t->clip[0].x = 100;
  t->clip[0].y = -50;
  t->clip[0].z = 200;
  t->clip[1].x = 5;  // beyond clipCount: untouched
  t->clipCount = 1;
  geometry::Project(&lattice, 479, 359);
  EXPECT_EQ(lattice.origin->sx, 439);
  EXPECT_EQ(lattice.origin->sy, 579);
  EXPECT_EQ(mesh->origin->sx, 339);
  EXPECT_EQ(t->clip[0].x, 339);
  EXPECT_EQ(t->clip[0].y, 129);
  EXPECT_EQ(t->clip[0].z, 200);
  EXPECT_EQ(t->clip[1].x, 5);

  // A width of 480 gives halfWidth 240.
  t->clip[0].x = 0;
  // Project overwrites clip x and y in place, so x has to be a camera coordinate again before a
  // second call; z was kept.
  geometry::Project(&lattice, 480, 359);
  EXPECT_EQ(t->clip[0].x, 240);
}

}  // namespace
