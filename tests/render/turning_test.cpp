// SPDX-License-Identifier: MIT
// Long turning sequences of random scenes: every frame of the fast
// renderer, on 1, 2, 3, 8 and 15 threads, against the plain one (every
// stage's plain twin, one thread), for hundreds of turns. The painter's
// order carries from frame to frame, so a frame that ordered one pair
// differently would show in the frames after it: each frame must leave the
// same bytes, the same registry order and the same lattice rectangles.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/bitmap.h"
#include "render/render.h"
#include "synthetic_scene.h"
#include "wall_scene.h"

namespace {

struct TurningCase {
  const char* name;
  unsigned seed;
  int globes;   // random ones, besides the fixed ones
  int bigRows;  // rows of a large globe, 0 for none
  bool wall;    // layers of squares filling the surface
  int turns;
};

void PrintTo(const TurningCase& c, std::ostream* os) {
  *os << c.name;
}

struct Scene {
  BRect rect{0, 0, 479, 359};
  BBitmap bitmap{rect, B_CMAP8};
  RenderQF renderer{rect, "turning", &bitmap};
  std::vector<LatticeQF*> lattices;

  Scene(const TurningCase& c, int threads, bool plain) {
    std::mt19937 rng(c.seed);
    renderer.SetThreads(threads);
    renderer.plain = plain;
    const auto draw = [&rng](int low, int high) {
      return static_cast<Coord>(low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)));
    };
    // One crossing the near plane and every edge of the surface.
    lattices.push_back(BuildGlobe(renderer, "near", 8, 16, 150, 160));
    for (int g = 0; g < c.globes; ++g) {
      const std::string name = "globe" + std::to_string(g);
      const int rows = draw(2, 20);
      lattices.push_back(BuildGlobe(renderer, name.c_str(), rows, 2 * rows, draw(20, 200), draw(150, 900)));
      lattices.back()->Translate(draw(-150, 150), draw(-120, 120), 0);
    }
    if (c.bigRows > 0) lattices.push_back(BuildGlobe(renderer, "big", c.bigRows, 2 * c.bigRows, 130, 420));
    if (c.wall) lattices.push_back(BuildWall(renderer, "wall", 8));
    for (LatticeQF* l : lattices) l->Rotate(draw(0, 359), draw(0, 359), draw(0, 359));
    renderer.DataQF::Rotate(20, 0, 0);
  }

  void Turn(const std::vector<std::array<Coord, 3>>& turn) {
    for (size_t i = 0; i < lattices.size(); ++i) lattices[i]->Rotate(turn[i][0], turn[i][1], turn[i][2]);
    for (LatticeQF* l : lattices) l->Bounds();
    renderer.Render();
  }

  std::vector<const TriangleQF*> Order() const {
    std::vector<const TriangleQF*> out;
    for (const Entry<TriangleQF>* node = renderer.triangles; node != nullptr; node = node->next) {
      out.push_back(node->item);
    }
    return out;
  }
  std::vector<Coord> Rectangles() {
    std::vector<Coord> out;
    for (LatticeQF* l : lattices) {
      l->Bounds();
      out.insert(out.end(), {l->left, l->top, l->right, l->bottom});
    }
    return out;
  }
  std::vector<uint8_t> Bytes() const {
    const auto* bits = static_cast<const uint8_t*>(bitmap.Bits());
    return std::vector<uint8_t>(bits, bits + bitmap.BitsLength());
  }
};

class Turning : public ::testing::TestWithParam<TurningCase> {};

TEST_P(Turning, EveryThreadCountKeepsThePlainFramesAndOrder) {
  const TurningCase& c = GetParam();
  Scene plain(c, 1, true);
  std::vector<std::unique_ptr<Scene>> fast;
  for (const int threads : {1, 2, 3, 8, 15}) fast.push_back(std::make_unique<Scene>(c, threads, false));
  // The orders of the plain scene's triangles, to compare the fast scenes'
  // orders by place in their own scenes.
  const auto places = [](const Scene& scene) {
    std::unordered_map<const TriangleQF*, size_t> place;
    for (LatticeQF* l : scene.lattices) {
      for (auto* m = l->meshes; m != nullptr; m = m->Next()) {
        for (auto* t = m->item->triangles; t != nullptr; t = t->Next()) place.emplace(t->item, place.size());
      }
    }
    std::vector<size_t> out;
    for (const TriangleQF* t : scene.Order()) out.push_back(place.at(t));
    return out;
  };
  std::mt19937 rng(c.seed * 7 + 1);
  int banded = 0;
  for (int turn = 0; turn < c.turns; ++turn) {
    std::vector<std::array<Coord, 3>> angles(plain.lattices.size());
    for (auto& a : angles) {
      for (Coord& d : a) d = static_cast<Coord>(rng() % 7);
    }
    plain.Turn(angles);
    const std::vector<uint8_t> bytes = plain.Bytes();
    const std::vector<Coord> rectangles = plain.Rectangles();
    const bool checkOrder = turn % 25 == 24 || turn == c.turns - 1;
    const std::vector<size_t> order = checkOrder ? places(plain) : std::vector<size_t>{};
    for (auto& f : fast) {
      f->Turn(angles);
      ASSERT_EQ(f->Bytes(), bytes) << f->renderer.Threads() << " threads, turn " << turn;
      ASSERT_EQ(f->Rectangles(), rectangles) << f->renderer.Threads() << " threads, turn " << turn;
      if (checkOrder) {
        ASSERT_EQ(places(*f), order) << f->renderer.Threads() << " threads, turn " << turn;
      }
      if (f->renderer.BandsDrawn() > 1) ++banded;
    }
  }
  if (c.wall) {
    EXPECT_GT(banded, 0);
  }
}

// The large globe's 33 800 triangles cut the walk into parts on threads;
// the wall's fill cuts the draw into bands.
const TurningCase kTurningCases[] = {
    {"RandomGlobes", 31, 6, 0, false, 300},
    {"RandomGlobesAndWall", 32, 4, 0, true, 200},
    {"ManyTriangles", 33, 2, 130, false, 60},
};
INSTANTIATE_TEST_SUITE_P(Cases, Turning, ::testing::ValuesIn(kTurningCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
