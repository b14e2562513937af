// SPDX-License-Identifier: MIT
// Fitting any scene to the view: a table of small scenes under
// data/placement/, fitted as `quillfen SCENE` and `qf render SCENE` fit them
// and turned through a whole turn, each frame held to three rules: every
// lattice's rectangle stays on the 480 x 360 surface, the scene's size on it
// stays in a band around 80 % of the rows, and no stage of the 16-bit
// pipeline wraps. And which lattices turn.
#include "view/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "render/render.h"

namespace {

// What a 16-bit stage stored equals the value in 64 bits: nothing wrapped.
// t is the point through the matrix (the sum shifted right by the 8
// fraction bits), w the result plus the base point's world position.
void ExpectExact(const MatrixQF m, const VertexQF& p, const VertexQF& base, const VertexQF& stored,
                 const std::string& what) {
  const Coord t[3] = {stored.tx, stored.ty, stored.tz};
  const Coord w[3] = {stored.wx, stored.wy, stored.wz};
  const int64_t bases[3] = {base.wx, base.wy, base.wz};
  for (int j = 0; j < 3; ++j) {
    const int64_t sum = int64_t{p.mx} * m[0][j] + int64_t{p.my} * m[1][j] + int64_t{p.mz} * m[2][j] + m[3][j];
    const int64_t exact = sum >> 8;
    ASSERT_LE(std::llabs(exact), 32767) << what << " axis " << j;
    ASSERT_EQ(t[j], exact) << what << " axis " << j;
    ASSERT_LE(std::llabs(bases[j] + exact), 32767) << what << " axis " << j;
    ASSERT_EQ(w[j], bases[j] + exact) << what << " axis " << j;
  }
}

// Every origin and vertex of the frame just rendered, checked for wrap.
void ExpectNoWrap(const RenderQF& renderer, const std::string& when) {
  for (::Frame<LatticeQF>* node = renderer.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& lattice = *node->item;
    const std::string name = when + ", lattice " + node->name;
    ASSERT_NE(lattice.owner, nullptr);
    ExpectExact(lattice.owner->matrix, *lattice.origin, *lattice.owner->origin, *lattice.origin, name);
    for (::Frame<MeshQF>* mesh = lattice.meshes; mesh != nullptr; mesh = mesh->Next()) {
      const MeshQF& m = *mesh->item;
      ASSERT_NE(m.owner, nullptr);
      ExpectExact(m.owner->matrix, *m.origin, *m.owner->origin, *m.origin, name + " mesh origin");
      for (Applicant<VertexQF>* v = m.vertices; v != nullptr; v = v->Next())
        ExpectExact(m.matrix, *v->item, *m.origin, *v->item, name + " vertex");
    }
  }
}

struct Case {
  const char* file;
  // The least and most the union of the lattices' rectangles spans, on its
  // larger side, in pixels of geometry (the rectangles' 4-pixel margins off).
  int least, most;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file;
}

// The bands, from the geometry. The fitted sphere is seen across 288 pixels
// (80 % of 360), so nothing spans more; 2 more for the 8.8 tables and the
// rounding of positions.
//
// A cube's projection holds that of its inscribed sphere, of radius R / sqrt 3
// for a sphere of radius R about it. The fitted R is 1390 sin(atan 0.72) =
// 812.2 (seen as 288 pixels at 1390), the inscribed 468.9, which is seen
// across 2 * 200 * tan(asin(468.9 / 1390)) = 143.3 pixels at any angle: less
// 2 for rounding, 141.
//
// Two lattices on the x axis at -20000 (a turning cube of half-side 100,
// swept to radius 173.2) and +20000 (a still one): the box runs from -20173.2
// to 20100, centred at -36.6, and the still cube's far corners are 20137.1
// from there. Fitted to 812.2, the origins stand 806.6 either side of the
// centre at its depth of 1390: 2 * 200 * 806.6 / 1390 = 232 pixels apart,
// and each rectangle holds its origin. Less 2, 230.
//
// A lattice's scales apply after its turn, along the camera's axes. A cube
// of half-side 100 under Scale: 0.25 1 4 reaches |(100, 100, 100)| * 4 = 692.8
// at most from its origin at any angle, so it is fitted by 812.2 / 692.8 to a
// half-side of 117.2; its rows see only the unscaled y, at least the 117.2 of
// its inscribed sphere, at a depth of at most 1390 + 812.2: 2 * 200 * 117.2 /
// 2202.2 = 21.3, less 2, 19. Scale: 0 1 1 and Scale: 1 1 0 reach |(100, 100,
// 100)| = 173.2, fitted to a half-side of 468.9: with y unscaled the rows see
// at least 2 * 200 * 468.9 / 2202.2 = 85.2 (83), and flattened into the plane
// at depth 1390, 2 * 200 * 468.9 / 1390 = 134.9 (132).
//
// A flat triangle is seen edge-on at some angles, and a cube circling far
// from the origin it turns about is small: no least for them.
constexpr int kMost = 288 + 2;
const Case kCases[] = {
    {"unit_cube.qfa", 141, kMost},      // half-side 1
    {"huge_cube.qfa", 141, kMost},      // half-side 30000
    {"far_origin.qfa", 141, kMost},     // half-side 200 about an origin at (20000, -20000, 15000)
    {"tiny_triangle.qfa", 0, kMost},    // corners at +-1
    {"far_vertices.qfa", 0, kMost},     // half-side 200 at (20000, -20000, 15000), turning about 0
    {"two_lattices.qfa", 230, kMost},   // Tazu turns, Pier stays
    {"unequal_scales.qfa", 19, kMost},  // Scale: 0.25 1 4
    {"zero_z_scale.qfa", 132, kMost},   // Scale: 1 1 0
    {"zero_x_scale.qfa", 83, kMost},    // Scale: 0 1 1
};

// Each case is a test of its own, so that a fatal failure ends just it.
class FittedScene : public ::testing::TestWithParam<Case> {};

TEST_P(FittedScene, StaysOnTheSurfaceUnwrappedThroughAWholeTurn) {
  const Case& c = GetParam();
  {
    BBitmap bitmap(BRect(0, 0, 479, 359), B_CMAP8);
    RenderQF renderer(bitmap.Bounds(), "RenderQF", &bitmap);
    ASSERT_TRUE(renderer.Load((std::string("data/placement/") + c.file).c_str()));
    const std::vector<LatticeQF*> turning = placement::TurningLattices(renderer, "");
    ASSERT_FALSE(turning.empty());
    const placement::FitResult fit = placement::FitScene(renderer, turning);
    ASSERT_TRUE(fit.fitted) << fit.why;
    EXPECT_EQ(fit.distance, 1390);
    int largest = 0;
    for (int turn = 1; turn <= 360; ++turn) {
      const std::string when = "turn " + std::to_string(turn);
      for (LatticeQF* l : turning) l->Rotate(1, 2, 1);
      renderer.Render();
      ExpectNoWrap(renderer, when);
      if (::testing::Test::HasFatalFailure()) return;
      int left = 480, top = 360, right = -1, bottom = -1;
      for (::Frame<LatticeQF>* node = renderer.lattices; node != nullptr; node = node->Next()) {
        LatticeQF& l = *node->item;
        l.Bounds();
        ASSERT_TRUE(l.left >= 0 && l.top >= 0 && l.right <= 479 && l.bottom <= 359)
            << when << ": " << node->name << " at " << l.left << ", " << l.top << ", " << l.right << ", "
            << l.bottom;
        left = std::min<int>(left, l.left), top = std::min<int>(top, l.top);
        right = std::max<int>(right, l.right), bottom = std::max<int>(bottom, l.bottom);
      }
      const int span = std::max(right - left, bottom - top) - 8;
      largest = std::max(largest, span);
      ASSERT_LE(span, c.most) << when;
      ASSERT_GE(span, c.least) << when;
    }
    EXPECT_GT(largest, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Placement, FittedScene, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
  return name;
});

// A scene without vertices has nothing to fit: it is left where it is.
TEST(Placement, SceneWithoutVerticesIsNotMoved) {
  BBitmap bitmap(BRect(0, 0, 479, 359), B_CMAP8);
  RenderQF renderer(bitmap.Bounds(), "RenderQF", &bitmap);
  ASSERT_TRUE(renderer.Load("data/placement/no_vertices.qfa"));
  const placement::FitResult fit = placement::FitScene(renderer, placement::TurningLattices(renderer, ""));
  EXPECT_FALSE(fit.fitted);
  EXPECT_EQ(fit.why, "the scene has no vertices to fit");
  EXPECT_EQ(renderer.origin->wx, 0);
  EXPECT_EQ(renderer.origin->wy, 0);
  EXPECT_EQ(renderer.origin->wz, 0);
  EXPECT_EQ(renderer.scaleX, 1.0f);
}

TEST(Placement, TurningLattices) {
  BBitmap bitmap(BRect(0, 0, 479, 359), B_CMAP8);
  RenderQF two(bitmap.Bounds(), "RenderQF", &bitmap);
  ASSERT_TRUE(two.Load("data/placement/two_lattices.qfa"));
  LatticeQF* tazu = two.FindLattice("Tazu");
  LatticeQF* pier = two.FindLattice("Pier");
  ASSERT_TRUE(tazu != nullptr && pier != nullptr);
  EXPECT_EQ(placement::TurningLattices(two, ""), std::vector<LatticeQF*>{tazu});
  EXPECT_EQ(placement::TurningLattices(two, "Pier"), std::vector<LatticeQF*>{pier});

  // Pier, Quay and a second Pier, no Tazu: all three by default, the first
  // of a name by name, none for a name it does not hold.
  RenderQF three(bitmap.Bounds(), "RenderQF", &bitmap);
  ASSERT_TRUE(three.Load("data/placement/no_tazu.qfa"));
  std::vector<LatticeQF*> all;
  for (::Frame<LatticeQF>* node = three.lattices; node != nullptr; node = node->Next())
    all.push_back(node->item);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(placement::TurningLattices(three, ""), all);
  EXPECT_EQ(placement::TurningLattices(three, "Pier"), std::vector<LatticeQF*>{all[0]});
  EXPECT_EQ(placement::TurningLattices(three, "Quay"), std::vector<LatticeQF*>{all[1]});
  EXPECT_TRUE(placement::TurningLattices(three, "Tazu").empty());
  EXPECT_TRUE(placement::TurningLattices(three, "pier").empty());
}

}  // namespace
