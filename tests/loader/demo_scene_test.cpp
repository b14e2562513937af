// SPDX-License-Identifier: MIT
// The demo scene: what it holds, that the turning lattice stays in view and
// in front of the near plane on every turn, and that its texel files and
// background are what the generator makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "geometry/near_clip.h"
#include "geometry/projection.h"
#include "loader/file.h"
#include "scene/lattice.h"
#include "scene/mesh.h"

namespace {

namespace fs = std::filesystem;

// The viewer's surface, near plane and focal length.
constexpr int kLastColumn = 479;
constexpr int kLastRow = 359;
constexpr int kNearPlane = geometry::kNearPlane;
constexpr int kFocalLength = geometry::kFocalLength;
// Camera-space x and y whose product with the focal length fits 16 bits.
constexpr int kMaxLateral = 163;
// How far inside the surface every projected point stays.
constexpr int kMargin = 16;

// Loads the demo scene from its own folder, where it finds its texel files.
struct DemoScene {
  FileQF scene;
  LatticeQF* tazu = nullptr;

  DemoScene() {
    const fs::path here = fs::current_path();
    fs::current_path(QF_ASSETS);
    loaded = scene.Load("circumvent.qfa");
    fs::current_path(here);
    tazu = scene.FindLattice("Tazu");
  }
  // The viewer's start-up placement.
  void Place() {
    scene.DataQF::Rotate(20, 0, 0);
    tazu->Scale(2.0f, 2.0f, 2.0f);
    scene.DataQF::Translate(60, 0, 0);
  }
  bool loaded = false;
};

TEST(DemoScene, HoldsTwoLatticesAnOwnerChainAndAllThreeModes) {
  DemoScene demo;
  ASSERT_TRUE(demo.loaded);
  ASSERT_NE(demo.tazu, nullptr);
  ASSERT_NE(demo.scene.FindLattice("Dais"), nullptr);
  MeshQF* hull = demo.tazu->FindMesh("Hull");
  MeshQF* mast = demo.tazu->FindMesh("Mast");
  MeshQF* vane = demo.tazu->FindMesh("Vane");
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->owner, demo.tazu);
  EXPECT_EQ(mast->owner, hull);
  EXPECT_EQ(vane->owner, mast);

  bool modes[4] = {};
  for (auto* lattice = demo.scene.lattices; lattice != nullptr; lattice = lattice->Next()) {
    for (auto* mesh = lattice->item->meshes; mesh != nullptr; mesh = mesh->Next()) {
      for (auto* node = mesh->item->triangles; node != nullptr; node = node->Next()) {
        const TriangleQF& t = *node->item;
        ASSERT_NE(t.texture, nullptr) << mesh->name << " triangle " << node->index;
        ASSERT_GE(t.vertexCount, 3);
        modes[ModeOf(t)] = true;
        if (IsTextured(t)) {
          EXPECT_GE(t.texture->pointCount, t.vertexCount);
          EXPECT_EQ(t.texture->pixelCount, t.texture->width * t.texture->height);
          for (int i = 0; i < t.texture->pointCount; ++i) {
            EXPECT_LT(t.texture->points[i]->sx, t.texture->width);
            EXPECT_LT(t.texture->points[i]->sy, t.texture->height);
          }
        }
      }
    }
  }
  EXPECT_FALSE(modes[0]);
  EXPECT_TRUE(modes[TextureQF::kWireframe] && modes[TextureQF::kPolygon] && modes[TextureQF::kTexture]);
}

// Checks one camera-space point against the near plane, the 16-bit limit of
// the projection and the surface.
void ExpectInView(const VertexQF& v, const std::string& what, int turn) {
  ASSERT_GE(v.wz, kNearPlane + kMargin) << what << " on turn " << turn;
  ASSERT_LE(std::abs(v.wx), kMaxLateral) << what << " on turn " << turn;
  ASSERT_LE(std::abs(v.wy), kMaxLateral) << what << " on turn " << turn;
  const int column = v.wx * kFocalLength / v.wz + kLastColumn / 2;
  const int row = v.wy * kFocalLength / v.wz + kLastRow / 2;
  ASSERT_GE(column, kMargin) << what << " on turn " << turn;
  ASSERT_LE(column, kLastColumn - kMargin) << what << " on turn " << turn;
  ASSERT_GE(row, kMargin) << what << " on turn " << turn;
  ASSERT_LE(row, kLastRow - kMargin) << what << " on turn " << turn;
}

// The angles of the turning lattice cycle through 360 turns, so these cover
// every pose the viewer ever shows.
TEST(DemoScene, EveryVertexStaysInViewOnEveryTurn) {
  DemoScene demo;
  ASSERT_NE(demo.tazu, nullptr);
  demo.Place();
  EXPECT_EQ(demo.scene.angleX, 340);
  EXPECT_EQ(demo.scene.origin->wx, -60);

  for (int turn = 1; turn <= 360; ++turn) {
    demo.tazu->Rotate(1, 2, 1);
    demo.scene.MorphQF::Morph();
    for (auto* lattice = demo.scene.lattices; lattice != nullptr; lattice = lattice->Next()) {
      lattice->item->Morph();
      ExpectInView(*lattice->item->origin, std::string(lattice->name) + " origin", turn);
      for (auto* mesh = lattice->item->meshes; mesh != nullptr; mesh = mesh->Next()) {
        const VertexQF& o = *mesh->item->origin;
        ExpectInView(o, std::string(mesh->name) + " origin", turn);
        for (auto* node = mesh->item->vertices; node != nullptr; node = node->Next()) {
          VertexQF& v = *node->item;
          v.wx = Add16(o.wx, v.tx);
          v.wy = Add16(o.wy, v.ty);
          v.wz = Add16(o.wz, v.tz);
          ExpectInView(v, std::string(mesh->name) + " vertex " + std::to_string(node->index), turn);
        }
      }
    }
  }
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DemoScene, CommittedFilesAreWhatTheGeneratorMakes) {
  const fs::path folder = fs::temp_directory_path() / ("qf_assets_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string command = std::string("'") + QF_GENERATOR + "' '" + folder.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"crest.raw", "tiles.raw", "OxbelKiosk.jpeg"}) {
    const std::string made = Contents(folder / name);
    EXPECT_FALSE(made.empty()) << name;
    EXPECT_TRUE(made == Contents(fs::path(QF_ASSETS) / name)) << name << " differs from the generator's";
  }
  // A baseline JPEG: its frame marker is SOF0, with 360 rows of 480 pixels.
  const std::string jpeg = Contents(folder / "OxbelKiosk.jpeg");
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[sof + i]); };
  EXPECT_EQ(byte(5) * 256 + byte(6), 360);
  EXPECT_EQ(byte(7) * 256 + byte(8), 480);
  fs::remove_all(folder);
}

}  // namespace
