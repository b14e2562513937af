// SPDX-License-Identifier: MIT
// qf import and qf texture on model files written here: the scene loads
// clean, its frame shows the model where a depth-buffered reference of the
// same triangles puts it, the axis, winding and colour rules hold, and bad
// inputs are refused with nothing written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include "../tools/run_qf.h"
#include "kit/bitmap.h"
#include "kit/color_map.h"
#include "model/palette.h"
#include "model_files.h"
#include "render/render.h"
#include "view/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = startup::kSurfaceWidth;
constexpr int kHeight = startup::kSurfaceHeight;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder for one test's files.
class Folder {
 public:
  Folder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("qf_import_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" + test->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

// A corner in camera space, as the renderer placed it.
struct Point {
  double x, y, z;
};

// One frame of a scene as the viewer shows it after some turns: the 8-bit
// surface, and every triangle's corners in camera space with its mode and
// colour.
struct Frame {
  std::vector<uint8_t> surface;
  struct Face {
    Point p[3];
    int mode;
    int color;
  };
  std::vector<Face> faces;
  int32_t maxXY = 0, minZ = INT32_MAX, maxZ = INT32_MIN;  // over every corner of every turn
};

Frame RenderScene(const Folder& folder, const std::string& scene, int turns) {
  const BRect bounds(0, 0, kWidth - 1, kHeight - 1);
  BBitmap bitmap(bounds, B_CMAP8, true, true);
  auto renderer = std::make_unique<RenderQF>(bounds, "import", &bitmap);
  const fs::path back = fs::current_path();
  fs::current_path(folder.Path());  // texel files are named from the scene's folder
  const bool loaded = renderer->Load(scene.c_str());
  fs::current_path(back);
  EXPECT_TRUE(loaded);
  LatticeQF* lattice = startup::PlaceScene(*renderer);
  EXPECT_NE(lattice, nullptr);
  Frame frame;
  for (int turn = 0; turn <= turns; ++turn) {
    if (turn > 0) startup::TurnLattice(lattice);
    startup::BoundLattices(*renderer);
    renderer->Render();
    for (Entry<TriangleQF>* node = renderer->triangles; node != nullptr; node = node->next) {
      const TriangleQF& t = *node->item;
      for (int i = 0; i < t.vertexCount; ++i) {
        const VertexQF& v = *t.vertices[i];
        frame.maxXY = std::max({frame.maxXY, std::abs(int32_t{v.wx}), std::abs(int32_t{v.wy})});
        frame.minZ = std::min<int32_t>(frame.minZ, v.wz);
        frame.maxZ = std::max<int32_t>(frame.maxZ, v.wz);
      }
    }
  }
  for (Entry<TriangleQF>* node = renderer->triangles; node != nullptr; node = node->next) {
    const TriangleQF& t = *node->item;
    if (t.vertexCount != 3 || t.texture == nullptr) continue;
    Frame::Face face{};
    for (int i = 0; i < 3; ++i)
      face.p[i] = {double(t.vertices[i]->wx), double(t.vertices[i]->wy), double(t.vertices[i]->wz)};
    face.mode = t.texture->mode;
    face.color = t.texture->color;
    frame.faces.push_back(face);
  }
  const auto* bits = static_cast<const uint8_t*>(bitmap.Bits());
  for (int y = 0; y < kHeight; ++y) {
    frame.surface.insert(frame.surface.end(), bits + y * bitmap.BytesPerRow(),
                         bits + y * bitmap.BytesPerRow() + kWidth);
  }
  return frame;
}

// The reference: the frame's triangles in floating point, their back faces
// left out, through a depth buffer. Each pixel holds the nearest face's
// number, or -1.
std::vector<int> DepthBuffered(const Frame& frame) {
  std::vector<int> face(kWidth * kHeight, -1);
  std::vector<double> depth(kWidth * kHeight, std::numeric_limits<double>::infinity());
  for (size_t f = 0; f < frame.faces.size(); ++f) {
    const Point* p = frame.faces[f].p;
    const Point u{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    const Point v{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
    const Point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    if (n.x * p[0].x + n.y * p[0].y + n.z * p[0].z >= 0) continue;  // seen from behind
    double sx[3], sy[3];
    for (int i = 0; i < 3; ++i) {
      sx[i] = p[i].x * 200 / p[i].z + (kWidth - 1) / 2;
      sy[i] = p[i].y * 200 / p[i].z + (kHeight - 1) / 2;
    }
    const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (area == 0) continue;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        double w[3];
        for (int i = 0; i < 3; ++i) {
          const int j = (i + 1) % 3, k = (i + 2) % 3;
          w[i] = ((sx[k] - sx[j]) * (y - sy[j]) - (sy[k] - sy[j]) * (x - sx[j])) / area;
        }
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        const double z = w[0] * p[0].z + w[1] * p[1].z + w[2] * p[2].z;
        if (z < depth[y * kWidth + x]) {
          depth[y * kWidth + x] = z;
          face[y * kWidth + x] = static_cast<int>(f);
        }
      }
    }
  }
  return face;
}

// Compares the frame with the reference away from edges: where the
// reference shows one face over a pixel's whole 5 x 5 neighbourhood, the
// frame has that face's colour (or any texel, for a texture-mapped face);
// where it shows nothing over the neighbourhood, the frame is transparent.
// Returns the number of pixels inside.
int ExpectSilhouetteMatches(const Frame& frame, const std::string& name) {
  const std::vector<int> reference = DepthBuffered(frame);
  int inside = 0, wrong = 0;
  for (int y = 2; y < kHeight - 2; ++y) {
    for (int x = 2; x < kWidth - 2; ++x) {
      const int f = reference[y * kWidth + x];
      bool uniform = true;
      for (int dy = -2; dy <= 2 && uniform; ++dy) {
        for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = reference[(y + dy) * kWidth + x + dx] == f;
      }
      if (!uniform) continue;
      const uint8_t got = frame.surface[y * kWidth + x];
      if (f < 0) {
        wrong += got != B_TRANSPARENT_MAGIC_CMAP8;
      } else {
        ++inside;
        const Frame::Face& face = frame.faces[f];
        wrong += face.mode == TextureQF::kTexture ? got == B_TRANSPARENT_MAGIC_CMAP8 : got != face.color;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name;
  return inside;
}

// The rows and columns the frame draws on.
struct Extent {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
Extent Drawn(const Frame& frame) {
  Extent e;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (frame.surface[y * kWidth + x] == B_TRANSPARENT_MAGIC_CMAP8) continue;
      e.left = std::min(e.left, x), e.right = std::max(e.right, x);
      e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
    }
  }
  return e;
}

QfRun Import(const Folder& folder, const std::string& model, const std::string& options = "") {
  return RunQf("import " + Quote(folder / model) + " -o " + Quote(folder / "scene.qfa") + " " + options);
}

int CountLines(const std::string& text, const std::string& start) {
  int n = 0;
  for (size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at) ++n;
  return n + (text.rfind(start, 0) == 0);
}

// Every format, from one small file each: imported, clean under qf check,
// and drawn where the reference puts it.
TEST(ImportFormats, EachLoadsCleanAndDrawsWhereTheReferenceDoes) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* options;
    int triangles;
    int textured;     // texture-mapped triangles
    double tallness;  // at least this many times as tall as wide on the screen
  } cases[] = {
      {"binary STL box", "box.stl", fixtures::BinaryStl(fixtures::Box({-1, -2, -1}, {1, 2, 1})), "", 12, 0,
       1.3},
      {"ASCII PLY cube with colours", "cube.ply", fixtures::PlyCube(false), "", 12, 0, 0.7},
      {"binary PLY cube with colours", "cube.ply", fixtures::PlyCube(true), "", 12, 0, 0.7},
      {"OBJ quad with MTL and texture", "quad.obj", fixtures::ObjQuad(), "", 2, 2, 0.8},
      {"glTF quad, node transform, embedded texture", "quad.gltf", fixtures::GltfQuad(fixtures::RedBluePng()),
       "", 2, 2, 2.0},
  };
  for (const Case& c : cases) {
    Folder folder;
    fixtures::WriteBytes(folder / c.file, c.bytes);
    fixtures::WriteBytes(folder / "quad.mtl", fixtures::ObjQuadMtl());
    fixtures::WriteBytes(folder / "texture.png", fixtures::RedBluePng());
    const QfRun run = Import(folder, c.file, c.options);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const std::string scene = Read(folder / "scene.qfa");
    EXPECT_EQ(CountLines(scene, "Triangle:"), c.triangles) << c.name;
    EXPECT_EQ(CountLines(scene, "Mode: kTexture"), c.textured) << c.name;
    EXPECT_EQ(CountLines(scene, "Lattice: Tazu"), 1) << c.name;
    EXPECT_EQ(fs::exists(folder / "scene-1.raw"), c.textured > 0) << c.name;
    const QfRun check = RunQf("check " + Quote(folder / "scene.qfa"));
    EXPECT_EQ(check.status, 0) << c.name << ": " << check.out << check.err;

    const Extent start = Drawn(RenderScene(folder, "scene.qfa", 0));
    EXPECT_GE(start.Height(), c.tallness * start.Width())
        << c.name << ": " << start.Width() << " x " << start.Height();
    // At the start and after a quarter of the turn.
    for (const int turns : {0, 40}) {
      const Frame frame = RenderScene(folder, "scene.qfa", turns);
      EXPECT_GT(ExpectSilhouetteMatches(frame, c.name + std::string(" after ") + std::to_string(turns)), 2000)
          << c.name;
    }
  }
}

// The fit: centred in the view and, through the whole turn, every corner
// well inside the 16-bit range and in front of the near plane.
TEST(ImportPlacement, CentredAndNoCoordinateWrapsThroughTheTurn) {
  Folder folder;
  // A long thin box: its far corners sweep the largest sphere.
  fixtures::WriteBytes(folder / "rod.stl", fixtures::BinaryStl(fixtures::Box({-50, -1, -1}, {50, 1, 1})));
  ASSERT_EQ(Import(folder, "rod.stl").status, 0);
  const Frame start = RenderScene(folder, "scene.qfa", 0);
  const Extent e = Drawn(start);
  EXPECT_NEAR((e.left + e.right) / 2.0, (kWidth - 1) / 2.0, 3);
  EXPECT_NEAR((e.top + e.bottom) / 2.0, (kHeight - 1) / 2.0, 3);
  const Frame turned = RenderScene(folder, "scene.qfa", 360);
  EXPECT_LE(turned.maxXY, 163);
  EXPECT_GT(turned.minZ, 80);
  EXPECT_LE(turned.maxZ, 447);
  // Past the fit it is refused, with the largest scale that fits.
  const QfRun big = Import(folder, "rod.stl", "--scale 1.1 --force");
  EXPECT_EQ(big.status, 2);
  EXPECT_NE(big.err.find("cannot be placed without wrap"), std::string::npos) << big.err;
}

// Up axis: a box three times as tall along z as across stands upright with
// --up z and lies along the line of sight without.
TEST(ImportAxes, ZUpStandsUpright) {
  Folder folder;
  fixtures::WriteBytes(folder / "tower.stl", fixtures::BinaryStl(fixtures::Box({-1, -1, 0}, {1, 1, 6})));
  ASSERT_EQ(Import(folder, "tower.stl", "--up z").status, 0);
  const Extent upright = Drawn(RenderScene(folder, "scene.qfa", 0));
  EXPECT_GT(upright.Height(), 2 * upright.Width());
  ASSERT_EQ(Import(folder, "tower.stl", "--force").status, 0);
  const Extent lying = Drawn(RenderScene(folder, "scene.qfa", 0));
  EXPECT_LT(lying.Height(), 1.5 * lying.Width()) << lying.Width() << " x " << lying.Height();
  // The same tower along x and along -x stands with --up x and --up=-x;
  // --rotate turns one that stands onto its side.
  fixtures::WriteBytes(folder / "x.stl", fixtures::BinaryStl(fixtures::Box({0, -1, -1}, {6, 1, 1})));
  fixtures::WriteBytes(folder / "minus.stl", fixtures::BinaryStl(fixtures::Box({-6, -1, -1}, {0, 1, 1})));
  const std::string lyingScene = Read(folder / "scene.qfa");
  for (const char* options : {"x.stl --up x", "minus.stl --up=-x"}) {
    const std::string model = options;
    ASSERT_EQ(RunQf("import " + Quote(folder / model.substr(0, model.find(' '))) + " -o " +
                    Quote(folder / "scene.qfa") + " --force" + model.substr(model.find(' ')))
                  .status,
              0)
        << options;
    const Extent stands = Drawn(RenderScene(folder, "scene.qfa", 0));
    EXPECT_GT(stands.Height(), 2 * stands.Width()) << options;
  }
  ASSERT_EQ(Import(folder, "tower.stl", "--up z --rotate 0,0,90 --force").status, 0);
  const Extent side = Drawn(RenderScene(folder, "scene.qfa", 0));
  EXPECT_GT(side.Width(), 2 * side.Height()) << side.Width() << " x " << side.Height();
  // No turn at all is today's scene, byte for byte.
  ASSERT_EQ(Import(folder, "tower.stl", "--up z --force").status, 0);
  const std::string plain = Read(folder / "scene.qfa");
  ASSERT_EQ(Import(folder, "tower.stl", "--up z --rotate 0,0,0 --force").status, 0);
  EXPECT_EQ(Read(folder / "scene.qfa"), plain);
  EXPECT_NE(plain, lyingScene);
}

// A one-sided quad facing the viewer shows; reversed it does not; double-
// sided it shows either way, and at every angle of the turn something of it
// does.
TEST(ImportWinding, OneSidedQuadShowsItsFrontOnly) {
  Folder folder;
  fixtures::WriteBytes(folder / "quad.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n");
  struct Case {
    const char* name;
    const char* options;
    bool shows;
  } cases[] = {
      {"front", "", true},
      {"flipped", "--flip", false},
      {"flipped, double-sided", "--flip --double-sided", true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Import(folder, "quad.obj", std::string(c.options) + " --force").status, 0) << c.name;
    const Frame frame = RenderScene(folder, "scene.qfa", 0);
    EXPECT_EQ(Drawn(frame).right >= 0, c.shows) << c.name;
    ExpectSilhouetteMatches(frame, c.name);
  }
  ASSERT_EQ(Import(folder, "quad.obj", "--double-sided --force").status, 0);
  EXPECT_EQ(CountLines(Read(folder / "scene.qfa"), "Triangle:"), 4);
  for (const int turns : {45, 90, 135})
    EXPECT_GE(Drawn(RenderScene(folder, "scene.qfa", turns)).right, 0) << turns;
}

// Colours: red vertices give the palette's red unlit, and a darker red on
// faces turned from the light; the texture's red half lands on the left.
TEST(ImportColour, VertexColoursLightAndTextureSides) {
  Folder folder;
  fixtures::WriteBytes(folder / "cube.ply", fixtures::PlyCube(false));
  ASSERT_EQ(Import(folder, "cube.ply", "--no-light").status, 0);
  std::string scene = Read(folder / "scene.qfa");
  EXPECT_EQ(CountLines(scene, "Color: "), CountLines(scene, "Color: 180"));  // 36 * 5: full red
  ASSERT_EQ(Import(folder, "cube.ply", "--force --light 0,0,1 --ambient 0.2").status, 0);
  scene = Read(folder / "scene.qfa");
  EXPECT_EQ(CountLines(scene, "Color: 180"), 1);  // the face toward the light
  EXPECT_EQ(CountLines(scene, "Color: 0\n"), 0);  // never black: the ambient share stays

  // glTF's colours are linear: 0.214 is the sRGB grey 0.5 (128), nearest
  // the ramp's 127, index 216 + 19.
  fixtures::WriteBytes(folder / "grey.gltf", fixtures::GltfQuad("", 0.214f));
  ASSERT_EQ(Import(folder, "grey.gltf", "--force --no-light").status, 0);
  scene = Read(folder / "scene.qfa");
  EXPECT_EQ(CountLines(scene, "Color: 235\n"), 1) << scene;

  fixtures::WriteBytes(folder / "quad.obj", fixtures::ObjQuad());
  fixtures::WriteBytes(folder / "quad.mtl", fixtures::ObjQuadMtl());
  fixtures::WriteBytes(folder / "texture.png", fixtures::RedBluePng());
  ASSERT_EQ(Import(folder, "quad.obj", "--force --texture-size 32 --no-light").status, 0);
  const std::string texels = Read(folder / "scene-1.raw");
  ASSERT_EQ(texels.size(), 32u * 32u);
  EXPECT_EQ(static_cast<uint8_t>(texels[0]), 180);  // red, top left
  EXPECT_EQ(static_cast<uint8_t>(texels[31]), 5);   // blue, top right
  const Frame frame = RenderScene(folder, "scene.qfa", 0);
  const Extent e = Drawn(frame);
  const int middle = (e.top + e.bottom) / 2;
  EXPECT_EQ(frame.surface[middle * kWidth + e.left + e.Width() / 4], 180);
  EXPECT_EQ(frame.surface[middle * kWidth + e.right - e.Width() / 4], 5);

  // A texture that cannot be read is left out with a note; its faces keep
  // the material's colour.
  fs::remove(folder / "texture.png");
  fs::remove(folder / "scene-1.raw");
  const QfRun missing = Import(folder, "quad.obj", "--force --no-light");
  ASSERT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.err.rfind("qf import: " + folder / "quad.obj" + ": texture texture.png left out: " +
                                  folder / "texture.png" + ": No such file or directory\n",
                              0),
            0u)
      << missing.err;
  EXPECT_EQ(CountLines(Read(folder / "scene.qfa"), "Color: 215"), 1);  // Kd 1 1 1
  EXPECT_FALSE(fs::exists(folder / "scene-1.raw"));
  fixtures::WriteBytes(folder / "texture.png", fixtures::RedBluePng());

  // Lit from behind with an ambient share of a half, the texture is dimmed
  // to half its light: the red half's texels mean 0.5 in linear light.
  ASSERT_EQ(Import(folder, "quad.obj", "--force --texture-size 32 --light 0,0,-1 --ambient 0.5").status, 0);
  const std::string dim = Read(folder / "scene-1.raw");
  ASSERT_EQ(dim.size(), 32u * 32u);
  double red = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x)
      red += model::SrgbToLinear(model::PaletteColor(dim[y * 32 + x]).r) / (32 * 16);
  }
  EXPECT_NEAR(red, 0.5, 0.02);
}

// A budget of triangles: the simplified torus keeps within it, and its
// outline stays where the full one's is.
TEST(ImportSize, MaxTrianglesKeepsTheBudgetAndTheOutline) {
  Folder folder;
  fixtures::WriteBytes(folder / "torus.glb", fixtures::GlbTorus(40, fixtures::PatternPng(64)));
  ASSERT_EQ(Import(folder, "torus.glb").status, 0);
  EXPECT_EQ(CountLines(Read(folder / "scene.qfa"), "Triangle:"), 3200);
  const Extent full = Drawn(RenderScene(folder, "scene.qfa", 0));
  const QfRun run = Import(folder, "torus.glb", "--force --max-triangles 400");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(CountLines(Read(folder / "scene.qfa"), "Triangle:"), 400);
  EXPECT_GE(CountLines(Read(folder / "scene.qfa"), "Triangle:"), 200);
  const Frame frame = RenderScene(folder, "scene.qfa", 0);
  const Extent simple = Drawn(frame);
  EXPECT_NEAR(simple.left, full.left, 6);
  EXPECT_NEAR(simple.right, full.right, 6);
  EXPECT_NEAR(simple.top, full.top, 6);
  EXPECT_NEAR(simple.bottom, full.bottom, 6);
  ExpectSilhouetteMatches(frame, "simplified torus");
}

// What the reader passes over is counted by reason.
TEST(ImportDrops, PointsLinesAndDegenerateFacesAreCounted) {
  Folder folder;
  fixtures::WriteBytes(folder / "mixed.obj",
                       "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 1 1 1\n"
                       "f 1 2 3\nf 1 2 4\nl 1 5\np 3\nf 2 3 5\n");
  const QfRun run = Import(folder, "mixed.obj");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(
      run.err.find("2 triangles; dropped 3 primitives: 1 point, 1 line, 1 face of no area; no textures"),
      std::string::npos)
      << run.err;
}

// Outputs are written whole or not at all and never replace a file unless
// told to.
// An import replaces the scene there, as every qf output does, but never a
// file it reads, and a failed one leaves what was there.
TEST(ImportOutput, ReplacesTheSceneButNeverAnInputAndLeavesNothingOnFailure) {
  Folder folder;
  fixtures::WriteBytes(folder / "box.stl", fixtures::BinaryStl(fixtures::Box({-1, -1, -1}, {1, 1, 1})));
  fixtures::WriteBytes(folder / "scene.qfa", "mine\n");
  fixtures::WriteBytes(folder / "empty.obj", "v 0 0 0\n");
  const QfRun failed = RunQf("import " + Quote(folder / "empty.obj") + " -o " + Quote(folder / "scene.qfa"));
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(Read(folder / "scene.qfa"), "mine\n");
  const QfRun replaced = Import(folder, "box.stl");
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(Read(folder / "scene.qfa").rfind("Lattice: Tazu\n", 0), 0u);
  // --force, which replacing once needed, is still taken.
  ASSERT_EQ(Import(folder, "box.stl", "--force").status, 0);
  // The scene written over its own model is refused.
  const QfRun self = RunQf("import " + Quote(folder / "box.stl") + " -o " + Quote(folder / "box.stl"));
  EXPECT_EQ(self.status, 2);
  EXPECT_EQ(Read(folder / "box.stl").size(), 84u + 12 * 50);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 3);
}

TEST(ImportBadInput, EachIsRefusedWithItsReasonAndNothingWritten) {
  Folder folder;
  fixtures::WriteBytes(folder / "noise.obj", std::string("\x01\x02 not a model \xff\n", 18));
  fixtures::WriteBytes(folder / "empty.obj", "v 0 0 0\nv 1 0 0\n");
  fixtures::WriteBytes(folder / "short.stl",
                       fixtures::BinaryStl(fixtures::Box({-1, -1, -1}, {1, 1, 1})).substr(0, 200));
  fixtures::WriteBytes(folder / "big.stl", fixtures::BinaryStl(fixtures::Box({-1, -1, -1}, {1, 1, 1})));
  fixtures::WriteBytes(folder / "flat.stl", fixtures::BinaryStl({{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}));
  fs::create_directory(folder / "folder.obj");
  struct Case {
    const char* name;
    std::string file;
    const char* options;
    std::string message;  // after "qf import: FILE: "
  } cases[] = {
      {"missing", "none.obj", "", "No such file or directory"},
      {"a folder", "folder.obj", "", "is a folder"},
      {"over --max-size", "big.stl", "--max-size 100", "684 bytes"},
      {"not a model", "noise.obj", "", ""},
      {"a short STL", "short.stl", "", ""},
      {"no faces", "empty.obj", "", "nothing to draw: no faces"},
      {"only a degenerate face", "flat.stl", "",
       "nothing to draw: no faces (dropped 1 primitive: 1 face of no area)"},
  };
  for (const Case& c : cases) {
    const QfRun run = Import(folder, c.file, c.options);
    EXPECT_EQ(run.status, 2) << c.name;
    const std::string prefix = "qf import: " + folder / c.file + ": ";
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
    EXPECT_FALSE(fs::exists(folder / "scene.qfa")) << c.name;
  }
  EXPECT_EQ(RunQf("import --up w " + Quote(folder / "big.stl")).status, 2);
  EXPECT_EQ(RunQf("import --help").status, 0);
  const QfRun formats = RunQf("import --list-formats");
  EXPECT_EQ(formats.status, 0);
  for (const char* extension : {"*.obj\n", "*.stl\n", "*.ply\n", "*.gltf\n", "*.glb\n"}) {
    EXPECT_NE(formats.out.find(extension), std::string::npos) << extension;
  }
}

// A little-endian binary PLY: its header, then the given bytes.
std::string BinaryPly(int vertices, int faces, const std::vector<float>& xyz, const std::string& faceBytes) {
  std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
                    "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                    std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
  ply.append(reinterpret_cast<const char*>(xyz.data()), xyz.size() * sizeof(float));
  return ply + faceBytes;
}

std::string BinaryFace(const std::vector<int32_t>& corners) {
  std::string face(1, static_cast<char>(corners.size()));
  face.append(reinterpret_cast<const char*>(corners.data()), corners.size() * sizeof(int32_t));
  return face;
}

// Faces no step of the reader can take (no corners, corners beyond the
// mesh, a mesh of no positions) are dropped and counted before any step
// works on them; what is left is imported or refused, never a crash.
TEST(ImportMalformed, BrokenFacesAreDroppedAndCountedBeforeAnyStep) {
  Folder folder;
  const std::string header3 =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
  const std::string faceList = "property list uchar int vertex_indices\nend_header\n";
  const std::string triangle = "0 0 0\n1 0 0\n0 1 0\n";
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    std::string message;  // after "qf import: FILE: "
  } cases[] = {
      {"a list of negative length",
       "ply\nformat ascii 1.0\nelement vertex 1\nproperty uchar blue\nelement face 3\n" + faceList +
           "3 3 1 0\n5 2 -2 0 -2 -2\n",
       2, "its face element 2 has a list of -2 values, more than the 4 bytes after it can hold"},
      {"faces of a vertex with no position",
       "ply\nformat ascii 1.0\nelement vertex 1\nproperty uchar blue\nelement face 2\n" + faceList +
           "3\n3 0 0 0\n3 0 1 2\n",
       2,
       "nothing to draw: no faces (dropped 2 primitives: 1 face naming a vertex the model lacks, 1 face of "
       "no area)"},
      {"a face of no corners", header3 + "element face 1\n" + faceList + triangle + "0\n", 2,
       "nothing to draw: no faces (dropped 1 primitive: 1 face of no area)"},
      {"a declared face missing", header3 + "element face 1\n" + faceList + triangle, 2,
       "its PLY file ends after 0 of the 1 face elements its header declares: it is cut short"},
      {"a good face beside bad ones",
       header3 + "element face 4\n" + faceList + triangle + "3 0 1 2\n0\n4 0 1 2 9\n3 -1 0 1\n", 0,
       "1 triangle; dropped 3 primitives: 2 faces naming vertices the model lacks, 1 face of no area;"},
      {"binary: a negative and a huge corner",
       BinaryPly(3, 3, xyz, BinaryFace({0, 1, 2}) + BinaryFace({0, -2, 1}) + BinaryFace({0, 1, INT32_MAX})),
       0, "1 triangle; dropped 2 primitives: 2 faces naming vertices the model lacks;"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "m" + std::to_string(i++) + ".ply";
    fixtures::WriteBytes(folder / name, c.bytes);
    const QfRun run = Import(folder, name, "--force");
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.rfind("qf import: " + folder / name + (c.status == 0 ? " -> " : ": "), 0), 0u)
        << c.name << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
  }
}

// A PLY header's counts are held to what the rest of the file can hold
// before the library reserves room for them: a short file declaring
// millions of elements is refused at once, one that holds what it declares
// is read.
TEST(ImportMalformed, DeclaredCountsBeyondTheFileAreRefused) {
  Folder folder;
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::string face = BinaryFace({0, 1, 2});
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // empty: imported
  } cases[] = {
      {"ascii, 200 million vertices in a line",
       "ply\nformat ascii 1.0\nelement vertex 200000000\nproperty float x\nproperty float y\nproperty float "
       "z\nend_header\n0 0 0\n",
       "its PLY header declares 200000000 vertex elements, more than the 6 bytes left for them can hold (at "
       "least 1 byte each in ascii)"},
      {"binary, more faces than list counts fit", BinaryPly(3, 14, xyz, face),
       "declares 14 face elements, more than the 13 bytes left for them can hold (at least 1 byte each in "
       "binary)"},
      {"binary, more vertices than fit", BinaryPly(5, 1, xyz, face),
       "declares 5 vertex elements, more than the 49 bytes left for them can hold (at least 12 bytes each "
       "in "
       "binary)"},
      {"binary, a count past 64 bits", BinaryPly(3, 1, xyz, face).replace(51, 1, "99999999999999999999"),
       "not a whole number"},
      {"ascii, a list longer than the file",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float "
       "z\nelement "
       "face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n4294967295 0 1 2\n",
       "its face element 0 has a list of 4294967295 values, more than the 7 bytes after it can hold"},
      {"ascii, a list of negative length",
       "ply\nformat ascii 1.0\nelement face 1\nproperty list int int vertex_indices\nend_header\n-1\n2\n",
       "its face element 0 has a list of -1 values"},
      {"ascii, cut short in its faces",
       "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float "
       "z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
       "3 0 1 2\n",
       "its PLY file ends after 1 of the 2 face elements its header declares: it is cut short"},
      {"ascii, cut short in a face's list",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float "
       "z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n",
       "its PLY file ends after 0 of the 1 face elements its header declares: it is cut short"},
      {"no end to the header", "ply\nformat ascii 1.0\nelement vertex 3\n", "has no end_header"},
      {"ascii, exactly what it declares",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float "
       "z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 "
       "2\n",
       ""},
      {"binary, exactly what it declares", BinaryPly(3, 1, xyz, face), ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "c" + std::to_string(i++) + ".ply";
    fixtures::WriteBytes(folder / name, c.bytes);
    const QfRun run = Import(folder, name, "--force");
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err.rfind("qf import: " + folder / name + ": ", 0), 0u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
}

// A face with a corner at an infinite position is dropped as one at NaN is,
// and the vertex left over is left out of placing the model.
TEST(ImportDrops, InfiniteAndNanCornersAreCountedAsNonFinite) {
  Folder folder;
  const struct {
    const char* name;
    const char* obj;
  } cases[] = {
      {"inf", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv inf 0 0\nv 0 -inf 0\nv 0 0 inf\nf 1 2 3\nf 4 5 6\n"},
      {"nan first", "v nan 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 0\nf 1 2 3\nf 4 2 3\n"},
  };
  for (const auto& c : cases) {
    fixtures::WriteBytes(folder / "n.obj", c.obj);
    const QfRun run = Import(folder, "n.obj", "--force");
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_NE(
        run.err.find("1 triangle; dropped 1 primitive: 1 face at an infinite or NaN position; no textures"),
        std::string::npos)
        << c.name << ": " << run.err;
  }
  // Both place the one triangle as the same file without the bad vertices.
  const std::string placed = Read(folder / "scene.qfa");
  fixtures::WriteBytes(folder / "n.obj", "v 1 0 0\nv 0 1 0\nv 0 0 0\nf 3 1 2\n");
  ASSERT_EQ(Import(folder, "n.obj", "--force").status, 0);
  EXPECT_EQ(Read(folder / "scene.qfa"), placed);
}

// Option values out of range are refused with a short message, NaN and
// infinity among them.
TEST(ImportOptions, OutOfRangeValuesAreRefusedBriefly) {
  Folder folder;
  fixtures::WriteBytes(folder / "t.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string light = "qf import: --light: must be a direction: three finite numbers, not all zero\n";
  const std::string scale = "qf import: --scale: must be a positive finite number\n";
  const std::string triangles = "qf import: --max-triangles: must be a whole number of at least 1\n";
  const struct {
    const char* options;
    std::string firstLine;
  } cases[] = {
      {"--scale 0", scale},
      {"--scale -1", scale},
      {"--scale inf", scale},
      {"--scale nan", scale},
      {"--max-triangles 0", triangles},
      {"--max-triangles -5", triangles},
      {"--ambient nan", "qf import: --ambient: must be a number from 0 to 1\n"},
      {"--light=0,0,0", light},
      {"--light=nan,1,1", light},
      {"--light=inf,0,0", light},
      {"--light=1,-0,1e400", light},
      {"--light 1,2", light},
      {"--light 1,2,3,4", light},
      {"--up w", "qf import: --up: w not in {x,y,z,-x,-y,-z}\n"},
      {"--rotate 1,2", "qf import: --rotate: must be three finite numbers of degrees, X,Y,Z\n"},
      {"--rotate=a,b,c", "qf import: --rotate: must be three finite numbers of degrees, X,Y,Z\n"},
      {"--rotate=0,nan,0", "qf import: --rotate: must be three finite numbers of degrees, X,Y,Z\n"},
      {"--texture-root /nonexistent/folder",
       "qf import: --texture-root /nonexistent/folder: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const QfRun run = Import(folder, "t.obj", c.options);
    EXPECT_EQ(run.status, 2) << c.options;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.firstLine) << c.options << ": " << run.err;
    EXPECT_FALSE(fs::exists(folder / "scene.qfa")) << c.options;
  }
  // A direction too long to square is still a direction.
  EXPECT_EQ(Import(folder, "t.obj", "--light=1e300,1e300,0 --scale 0.5").status, 0);
}

// Models as real files write their texture names: with backslashes, as
// absolute paths of the machine they were made on, in another case than
// the file's; and textures as TGA and BMP. Each is found and mapped, and
// each fallback said.
TEST(ImportTextures, RealFilesFindTheirTextures) {
  Folder folder;
  fs::create_directories(folder.Path() / "maps");
  struct Texture {
    const char* name;  // as the material names it
    const char* file;  // as it lies on disk
    std::string bytes;
    uint32_t rgb;
    std::string fallback;  // the note's words, or "" when found as written
  } textures[] = {
      {"maps\\red.png", "maps/red.png", fixtures::Png(8, 8, [](int, int) { return 0xffff0000u; }), 0xff0000,
       "backslashes read as folder separators"},
      {"D:\\projects\\car\\blue.png", "blue.png", fixtures::Png(8, 8, [](int, int) { return 0xff0000ffu; }),
       0x0000ff, "an absolute path from another machine, read as its file name beside the model"},
      {"GREEN.PNG", "green.png", fixtures::Png(8, 8, [](int, int) { return 0xff00ff00u; }), 0x00ff00,
       "matched without regard to case"},
      {"white.tga", "white.tga", fixtures::Tga(8, 8, 0xffffff), 0xffffff, ""},
      {"yellow.bmp", "yellow.bmp", fixtures::Bmp(8, 8, 0xffff00), 0xffff00, ""},
  };
  std::string mtl, obj = "mtllib m.mtl\nvt 0 0\nvt 1 0\nvt 1 1\n";
  for (int i = 0; i < 5; ++i) {
    fixtures::WriteBytes(folder / textures[i].file, textures[i].bytes);
    mtl += "newmtl m" + std::to_string(i) + "\nKd 1 1 1\nmap_Kd " + textures[i].name + "\n";
    const std::string x = std::to_string(2 * i);
    obj += "v " + x + " 0 0\nv " + x + ".9 0 0\nv " + x + ".9 1 0\nusemtl m" + std::to_string(i) +
           "\nf -3/1 -2/2 -1/3\n";
  }
  fixtures::WriteBytes(folder / "m.mtl", mtl);
  fixtures::WriteBytes(folder / "m.obj", obj);
  const QfRun run = Import(folder, "m.obj", "--no-light --no-dither --texture-size 32");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string notes;
  for (const Texture& t : textures) {
    if (t.fallback.empty()) continue;
    notes += "qf import: " + folder / "m.obj" + ": texture " + t.name + " read as " + folder / t.file + " (" +
             t.fallback + ")\n";
  }
  EXPECT_EQ(run.err.substr(0, notes.size()), notes);
  EXPECT_NE(run.err.find("5 textures in 5 texel files; 3 texture paths mended (said above)"),
            std::string::npos)
      << run.err;
  const std::string scene = Read(folder / "scene.qfa");
  EXPECT_EQ(CountLines(scene, "Mode: kTexture"), 5);
  // Each texel file is its texture's one colour, in the materials' order.
  for (int i = 0; i < 5; ++i) {
    const std::string texels = Read(folder / ("scene-" + std::to_string(i + 1) + ".raw"));
    ASSERT_EQ(texels.size(), 32u * 32u) << textures[i].file;
    const uint32_t rgb = textures[i].rgb;
    const uint8_t want = model::NearestIndex(
        {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f});
    EXPECT_EQ(std::count(texels.begin(), texels.end(), static_cast<char>(want)), 32 * 32) << textures[i].file;
  }
}

// Texture coordinates past 0..1 repeat: a face within one repeat is moved
// by whole repeats and maps as the same face in 0..1 does; one that spans
// more shows its texture once, clamped at the edges, and the summary says
// so.
TEST(ImportTextures, RepeatsMoveByWholeRepeatsAndClampPastOne) {
  Folder folder;
  fixtures::WriteBytes(folder / "texture.png", fixtures::RedBluePng());
  fixtures::WriteBytes(folder / "quad.mtl", fixtures::ObjQuadMtl());
  const auto quad = [&](const std::string& uvs) {
    fixtures::WriteBytes(folder / "quad.obj", "mtllib quad.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n" +
                                                  uvs + "usemtl skin\nf 1/1 2/2 3/3 4/4\n");
    const QfRun run = Import(folder, "quad.obj", "--force --texture-size 32");
    EXPECT_EQ(run.status, 0) << run.err;
    return std::make_pair(Read(folder / "scene.qfa"), run.err);
  };
  const auto [inside, insideSummary] = quad("vt 0.25 0 \nvt 0.75 0\nvt 0.75 1\nvt 0.25 1\n");
  EXPECT_EQ(insideSummary.find("repeat"), std::string::npos) << insideSummary;
  for (const char* uvs : {"vt 3.25 2\nvt 3.75 2\nvt 3.75 3\nvt 3.25 3\n",
                          "vt -1.75 -5\nvt -1.25 -5\nvt -1.25 -4\nvt -1.75 -4\n"}) {
    const auto [moved, summary] = quad(uvs);
    EXPECT_EQ(moved, inside) << uvs;
    EXPECT_EQ(summary.find("repeat"), std::string::npos) << summary;
  }
  // Twice across: each face spans 0..2 in u, shown as 0..1.
  const auto [twice, summary] = quad("vt 0 0\nvt 2 0\nvt 2 1\nvt 0 1\n");
  EXPECT_NE(summary.find("; 2 textured faces span more than one repeat of their texture: each shows it once, "
                         "clamped at its edges;"),
            std::string::npos)
      << summary;
  EXPECT_EQ(CountLines(twice, "Point: 31 "), 3);  // u = 2 clamped to the last column
  EXPECT_EQ(CountLines(twice, "Point: 0 "), 3);
}

// qf texture: an image as texels, and the texels back as an image.
TEST(TextureCommand, ImageToTexelsAndBack) {
  Folder folder;
  fixtures::WriteBytes(folder / "in.png", fixtures::RedBluePng());
  QfRun run = RunQf("texture " + Quote(folder / "in.png") + " -o " + Quote(folder / "t.raw") + " --size 8x4");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string texels = Read(folder / "t.raw");
  EXPECT_EQ(texels, std::string("\xb4\xb4\xb4\xb4\x05\x05\x05\x05", 8) +
                        std::string("\xb4\xb4\xb4\xb4\x05\x05\x05\x05", 8) +
                        std::string("\xb4\xb4\xb4\xb4\x05\x05\x05\x05", 8) +
                        std::string("\xb4\xb4\xb4\xb4\x05\x05\x05\x05", 8));
  // Written again, the texel file is replaced as every qf output is.
  ASSERT_EQ(
      RunQf("texture " + Quote(folder / "in.png") + " -o " + Quote(folder / "t.raw") + " --size 8x4").status,
      0);
  EXPECT_EQ(Read(folder / "t.raw"), texels);
  run = RunQf("texture --to-png " + Quote(folder / "t.raw") + " --size 8x4 -o " + Quote(folder / "t.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(folder / "t.png").substr(1, 3), "PNG");
  run = RunQf("texture --to-png " + Quote(folder / "t.raw") + " --size 8x8 -o " + Quote(folder / "u.png"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "qf texture: " + folder / "t.raw" + ": holds 32 texels, not 8 x 8 = 64\n");
  run = RunQf("texture --to-png " + Quote(folder / "t.raw") + " --size 4x4 -o " + Quote(folder / "u.png"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "qf texture: " + folder / "t.raw" + ": holds 32 texels, not 4 x 4 = 16\n");
  EXPECT_FALSE(fs::exists(folder / "u.png"));
  EXPECT_EQ(RunQf("texture " + Quote(folder / "none.png") + " -o " + Quote(folder / "v.raw")).status, 2);
  EXPECT_EQ(RunQf("texture --help").status, 0);
}

}  // namespace
