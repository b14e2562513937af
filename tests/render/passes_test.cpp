// SPDX-License-Identifier: MIT
// The frame's fused walks (the near clip with the projection, and the
// screen clip, extents, order and overlap pass over the registry) against
// the stages run one after the other: after every turn both renderers must
// hold the same bytes and the same model - the registry's order, every
// triangle's clip polygon and extents, every origin's screen point. The
// scenes include the lists that make the walks fall back: a short list, a
// triangle listed twice in its mesh or in the registry, and one shared by
// two lattices.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "render/render.h"
#include "synthetic_scene.h"

namespace {

enum class Listing { kOnce, kTwiceInMesh, kTwiceInRegistry, kSharedByTwoLattices };

struct PassCase {
  const char* name;
  unsigned seed;
  int rows;  // of the large globe; 0 for a scene of a few dozen triangles
  Listing listing;
};

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

TriangleQF* FirstTriangle(LatticeQF* lattice) {
  return lattice->meshes->item->triangles->item;
}

struct Scene {
  BRect rect{0, 0, 319, 239};
  BBitmap bitmap{rect, B_CMAP8};
  RenderQF renderer{rect, "passes", &bitmap};
  std::vector<LatticeQF*> globes;
  // Second listings of a triangle in a mesh, taken out again before the
  // meshes free their triangles.
  std::vector<std::pair<MeshQF*, Applicant<TriangleQF>*>> extra;

  Scene(const PassCase& c, bool plain) {
    std::mt19937 rng(c.seed);
    renderer.plain = plain;
    if (c.rows == 0) {
      globes.push_back(BuildGlobe(renderer, "small", 3, 6, 70, 200));
    } else {
      globes.push_back(BuildGlobe(renderer, "near", 8, 16, 150, 160));
      globes.push_back(
          BuildGlobe(renderer, "big", c.rows, 2 * c.rows, 90 + static_cast<Coord>(rng() % 60), 300));
      globes.push_back(BuildGlobe(renderer, "far", 6, 12, 60, 700));
    }
    for (LatticeQF* g : globes) {
      g->Rotate(static_cast<Coord>(rng() % 360), static_cast<Coord>(rng() % 360),
                static_cast<Coord>(rng() % 360));
    }
    TriangleQF* doubled = FirstTriangle(globes.back());
    MeshQF* mesh = globes.back()->meshes->item;
    switch (c.listing) {
      case Listing::kOnce:
        break;
      case Listing::kTwiceInMesh:
        mesh->AddTriangle(doubled, 9999);
        extra.emplace_back(mesh, mesh->triangles->Next());
        break;
      case Listing::kTwiceInRegistry:
        renderer.RegisterTriangle(doubled);
        break;
      case Listing::kSharedByTwoLattices:
        MeshQF* other = globes.front()->meshes->item;
        other->AddTriangle(doubled, 9999);
        extra.emplace_back(other, other->triangles->Next());
        break;
    }
  }
  ~Scene() {
    for (auto& [mesh, node] : extra) delete node;  // unlinks itself; never a head
  }

  void Turn(int k) {
    globes[static_cast<size_t>(k) % globes.size()]->Rotate(3, 5, 2);
    globes.front()->Rotate(1, 2, 1);
    renderer.Render();
    for (LatticeQF* g : globes) g->Bounds();
  }
};

// Everything the stages write, in the registry's order, triangles named by
// the order in which the meshes list them.
std::string Model(Scene& scene) {
  std::map<const TriangleQF*, int> names;
  std::string out;
  const auto coords = [&out](std::initializer_list<int> values) {
    for (const int v : values) out += std::to_string(v) + ' ';
  };
  for (LatticeQF* g : scene.globes) {
    coords({g->origin->sx, g->origin->sy, g->left, g->top, g->right, g->bottom});
    for (Frame<MeshQF>* mesh = g->meshes; mesh != nullptr; mesh = mesh->Next()) {
      coords({mesh->item->origin->sx, mesh->item->origin->sy});
      for (Applicant<TriangleQF>* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
        names.emplace(node->item, static_cast<int>(names.size()));
      }
    }
  }
  for (Entry<TriangleQF>* node = scene.renderer.triangles; node != nullptr; node = node->next) {
    const TriangleQF& t = *node->item;
    out += '\n' + std::to_string(names.at(&t)) + ": ";
    coords({t.clipCount, t.minX, t.minY, t.minZ, t.maxX, t.maxY, t.maxZ});
    for (const VertexQF& v : t.clip) coords({v.x, v.y, v.z, v.tx, v.ty});
  }
  return out;
}

std::vector<uint8_t> Bytes(const BBitmap& bitmap) {
  const auto* bits = static_cast<const uint8_t*>(bitmap.Bits());
  return std::vector<uint8_t>(bits, bits + bitmap.BitsLength());
}

class FusedPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(FusedPasses, LeaveTheModelOfTheStagesRunApart) {
  Scene plain(GetParam(), true);
  Scene fused(GetParam(), false);
  for (int turn = 0; turn < 10; ++turn) {
    plain.Turn(turn);
    fused.Turn(turn);
    ASSERT_EQ(Model(fused), Model(plain)) << "turn " << turn;
    ASSERT_EQ(Bytes(fused.bitmap), Bytes(plain.bitmap)) << "turn " << turn;
  }
}

const PassCase kPassCases[] = {
    {"Globes", 21, 20, Listing::kOnce},
    {"ShortList", 22, 0, Listing::kOnce},
    {"TwiceInMesh", 23, 12, Listing::kTwiceInMesh},
    {"TwiceInRegistry", 24, 12, Listing::kTwiceInRegistry},
    {"ShortListTwiceInRegistry", 25, 0, Listing::kTwiceInRegistry},
    {"SharedByTwoLattices", 26, 12, Listing::kSharedByTwoLattices},
};
INSTANTIATE_TEST_SUITE_P(Cases, FusedPasses, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
