// SPDX-License-Identifier: MIT
// The plain steps of the import, on meshes built here: axes, winding, face
// cleaning, light, the palette, the placement and the texel conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "kit/color_map.h"
#include "model/axes.h"
#include "model/clean.h"
#include "model/convert.h"
#include "model/light.h"
#include "model/palette.h"
#include "model/placement.h"
#include "model/texels.h"
#include "model/winding.h"

namespace {

using model::Face;
using model::Mesh;
using model::Rgb;
using model::Vec3;

// A unit cube, every face wound outward (counter-clockwise seen from
// outside), in the usual y-up model frame.
Mesh Cube() {
  Mesh mesh;
  for (int i = 0; i < 8; ++i)
    mesh.positions.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {1, 3, 7, 5}, {0, 4, 6, 2}};
  for (const auto& q : quads) {
    mesh.faces.push_back({{uint32_t(q[0]), uint32_t(q[1]), uint32_t(q[2])}});
    mesh.faces.push_back({{uint32_t(q[0]), uint32_t(q[2]), uint32_t(q[3])}});
  }
  mesh.colors.assign(8, Rgb{1, 1, 1});
  return mesh;
}

// The outward side of a face: its normal points away from the centre.
bool Outward(const Mesh& mesh, const Face& face) {
  Vec3 middle;
  for (const uint32_t c : face.corners) middle = middle + mesh.positions[c] * (1.0 / 3);
  return model::Dot(model::FaceNormal(mesh, face), middle) > 0;
}

TEST(ModelAxes, UpAndFrontMapToTheRenderersAxes) {
  struct Case {
    const char* name;
    model::Up up;
    Vec3 in, out;
  } cases[] = {
      {"y-up: up is -y (screen up)", model::Up::kY, {0, 1, 0}, {0, -1, 0}},
      {"y-up: toward the viewer is -z", model::Up::kY, {0, 0, 1}, {0, 0, -1}},
      {"y-up: right stays right", model::Up::kY, {1, 0, 0}, {1, 0, 0}},
      {"z-up: up is -y", model::Up::kZ, {0, 0, 1}, {0, -1, 0}},
      {"z-up: front (-y) is toward the viewer", model::Up::kZ, {0, -1, 0}, {0, 0, -1}},
      {"z-up: right stays right", model::Up::kZ, {1, 0, 0}, {1, 0, 0}},
      {"-z-up: up is -y", model::Up::kMinusZ, {0, 0, -1}, {0, -1, 0}},
      {"-z-up: front (+y) is toward the viewer", model::Up::kMinusZ, {0, 1, 0}, {0, 0, -1}},
      {"x-up: up is -y", model::Up::kX, {1, 0, 0}, {0, -1, 0}},
      {"x-up: front stays toward the viewer", model::Up::kX, {0, 0, 1}, {0, 0, -1}},
      {"-x-up: up is -y", model::Up::kMinusX, {-1, 0, 0}, {0, -1, 0}},
      {"-x-up: +y goes right", model::Up::kMinusX, {0, 1, 0}, {1, 0, 0}},
      {"-y-up: up is -y", model::Up::kMinusY, {0, -1, 0}, {0, -1, 0}},
      {"-y-up: right goes left", model::Up::kMinusY, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 got = model::ToRendererAxes(c.in, c.up);
    EXPECT_EQ(got.x, c.out.x) << c.name;
    EXPECT_EQ(got.y, c.out.y) << c.name;
    EXPECT_EQ(got.z, c.out.z) << c.name;
  }
  // Both are rotations: a face wound toward the viewer still faces it, that
  // is its normal points to -z, where the viewer is.
  for (const model::Up up : {model::Up::kY, model::Up::kZ}) {
    Mesh quad;
    quad.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    if (up == model::Up::kZ) quad.positions = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}};  // front is -y
    quad.faces = {{{0, 1, 2}}};
    model::MapAxes(quad, up);
    EXPECT_LT(model::FaceNormal(quad, quad.faces[0]).z, 0);
  }
  // Every up axis is a rotation: the right-handed frame stays right-handed.
  for (const model::Up up : {model::Up::kY, model::Up::kZ, model::Up::kX, model::Up::kMinusX,
                             model::Up::kMinusY, model::Up::kMinusZ}) {
    const Vec3 x = model::ToRendererAxes({1, 0, 0}, up), y = model::ToRendererAxes({0, 1, 0}, up);
    const Vec3 z = model::ToRendererAxes({0, 0, 1}, up);
    EXPECT_EQ(model::Dot(model::Cross(x, y), z), 1) << static_cast<int>(up);
  }
}

// --rotate: degrees about x, then y, then z, right-handed in the model
// frame, quarter turns exact; no turn leaves every position as it was.
TEST(ModelAxes, TurnsAboutEachAxisInOrder) {
  struct Case {
    const char* name;
    Vec3 degrees, in, out;
  } cases[] = {
      {"90 about x takes y to z", {90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"90 about y takes z to x", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      {"90 about z takes x to y", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {"x first, then y: y goes to z, then to x", {90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
      {"-270 is 90", {0, 0, -270}, {1, 0, 0}, {0, 1, 0}},
      {"180 about y", {0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
  };
  for (const Case& c : cases) {
    const Vec3 got = model::Turned(c.in, c.degrees);
    EXPECT_EQ(got.x, c.out.x) << c.name;
    EXPECT_EQ(got.y, c.out.y) << c.name;
    EXPECT_EQ(got.z, c.out.z) << c.name;
  }
  const Vec3 half = model::Turned({1, 0, 0}, {0, 0, 45});
  EXPECT_NEAR(half.x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(half.y, std::sqrt(0.5), 1e-15);
  // Turned then mapped: a quarter turn about y, seen in the renderer's axes.
  Mesh one;
  one.positions = {{0, 0, 1}};
  model::MapAxes(one, model::Up::kY, {0, 90, 0});
  EXPECT_EQ(one.positions[0].x, 1);
  EXPECT_EQ(one.positions[0].z, 0);
}

TEST(ModelWinding, FixWindingTurnsEveryFaceOutward) {
  Mesh cube = Cube();
  for (const Face& face : cube.faces) ASSERT_TRUE(Outward(cube, face));
  struct Case {
    const char* name;
    std::vector<int> reversedFaces;
    int64_t expected;
  } cases[] = {
      {"consistent and outward", {}, 0},
      {"three faces reversed", {1, 4, 9}, 3},
      {"inside out", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
      {"all but one reversed", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11},
  };
  for (const Case& c : cases) {
    Mesh mesh = Cube();
    for (const int f : c.reversedFaces) std::swap(mesh.faces[f].corners[1], mesh.faces[f].corners[2]);
    EXPECT_EQ(model::FixWinding(mesh), c.expected) << c.name;
    for (const Face& face : mesh.faces) EXPECT_TRUE(Outward(mesh, face)) << c.name;
  }
  Mesh flipped = Cube();
  model::FlipWinding(flipped);
  for (const Face& face : flipped.faces) EXPECT_FALSE(Outward(flipped, face));
}

TEST(ModelClean, DropsEachBadFaceUnderItsReason) {
  Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}, {INFINITY, 1, 1}, {2, 0, 0}};
  mesh.faces = {
      {{0, 1, 2}},  // kept
      {{0, 1, 9}},  // no vertex 9
      {{0, 1, 3}},  // NaN
      {{4, 1, 2}},  // infinite
      {{0, 1, 5}},  // on one line
      {{2, 2, 1}},  // a repeated corner
      {{2, 1, 0}},  // kept, the other way round
  };
  model::DropCounts drops;
  model::CleanFaces(mesh, &drops);
  EXPECT_EQ(drops.badIndices, 1);
  EXPECT_EQ(drops.nonFinite, 2);
  EXPECT_EQ(drops.degenerate, 2);
  ASSERT_EQ(mesh.faces.size(), 2u);
  EXPECT_EQ(mesh.faces[1].corners[0], 2u);
}

TEST(ModelClean, JoinsVerticesThatAgreeInEverything) {
  // The cube as an unindexed file has it: three corners of its own per face.
  const Mesh cube = Cube();
  Mesh loose;
  for (const Face& face : cube.faces) {
    Face own{};
    for (int i = 0; i < 3; ++i) {
      own.corners[i] = static_cast<uint32_t>(loose.positions.size());
      loose.positions.push_back(cube.positions[face.corners[i]]);
      loose.colors.push_back({1, 1, 1});
    }
    loose.faces.push_back(own);
  }
  Mesh joined = loose;
  EXPECT_EQ(model::JoinIdenticalVertices(joined), 36 - 8);
  ASSERT_EQ(joined.positions.size(), 8u);
  for (size_t f = 0; f < joined.faces.size(); ++f) {
    for (int i = 0; i < 3; ++i) {
      const Vec3 a = joined.positions[joined.faces[f].corners[i]],
                 b = loose.positions[loose.faces[f].corners[i]];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
    }
  }
  // A seam: the same place with other texture coordinates stays apart, as
  // does another colour.
  Mesh seam = loose;
  seam.uvs.assign(seam.positions.size(), model::Uv{});
  seam.uvs[0].u = 0.5f;
  seam.colors[1] = {1, 0, 0};
  EXPECT_EQ(model::JoinIdenticalVertices(seam), 36 - 10);
}

TEST(ModelLight, LambertInLinearLightWithAmbientFloor) {
  model::Light light;
  light.direction = {0, 0, 1};  // from the viewer
  light.ambient = 0.25;
  // Normals in the renderer's axes: -z faces the viewer.
  EXPECT_DOUBLE_EQ(model::Shade({0, 0, -1}, light), 1);
  EXPECT_DOUBLE_EQ(model::Shade({0, 0, 1}, light), 0.25);
  EXPECT_DOUBLE_EQ(model::Shade({1, 0, 0}, light), 0.25);
  EXPECT_NEAR(model::Shade({0, -1, -1}, light), 0.25 + 0.75 * std::sqrt(0.5), 1e-12);
  light.enabled = false;
  EXPECT_DOUBLE_EQ(model::Shade({0, 0, 1}, light), 1);

  // Face colours: the corners' mean; glTF's linear colours come out sRGB.
  Mesh quad;
  quad.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
  model::MapAxes(quad, model::Up::kY);
  quad.faces = {{{0, 1, 2}}};
  quad.colors = {{0.2140f, 0.2140f, 0.2140f}, {0.2140f, 0.2140f, 0.2140f}, {0.2140f, 0.2140f, 0.2140f}};
  quad.linearColors = true;
  const Rgb lit = model::FaceColors(quad, light)[0];
  EXPECT_NEAR(lit.r, 0.5, 0.002);  // linear 0.214 is sRGB 0.5
  quad.linearColors = false;
  EXPECT_NEAR(model::FaceColors(quad, light)[0].g, 0.2140, 1e-4);
  // Half lit in linear light is not half as bright in sRGB.
  light.enabled = true;
  light.ambient = 0;
  light.direction = {0, 1, 1};
  quad.colors.assign(3, Rgb{1, 1, 1});
  EXPECT_NEAR(model::FaceColors(quad, light)[0].b, model::LinearToSrgb(static_cast<float>(std::sqrt(0.5))),
              1e-5);
}

// A model stands in the middle of its height on the turning axis, however
// its bounding sphere sits: legs spread wide below a small body put the
// sphere's centre near the top, and the placement still centres the
// heights, with every point inside the radius.
TEST(ModelPlacement, AModelIsCentredInItsHeight) {
  Mesh mesh;
  mesh.positions = {{-10, 0, 0}, {10, 0, 0}, {0, 0, -10}, {0, 0, 10}, {0, -6, 0}, {1, -6, 0}, {0, -6, 1}};
  mesh.faces = {Face{{4, 5, 6}}};
  model::Placement placement;
  std::string error;
  ASSERT_TRUE(model::Place(mesh, 1.0, &placement, &error)) << error;
  EXPECT_DOUBLE_EQ(placement.centre.y, -3.0);
  int16_t low = INT16_MAX;
  int16_t high = INT16_MIN;
  for (const auto& p : placement.positions) {
    low = std::min(low, p[1]);
    high = std::max(high, p[1]);
    const double x = p[0], y = p[1], z = p[2];
    EXPECT_LE(std::sqrt(x * x + y * y + z * z), placement.reach + 1e-9);
  }
  EXPECT_EQ(low + high, 0);
  for (const Vec3& p : mesh.positions) {
    const Vec3 d = p - placement.centre;
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), placement.radius + 1e-9);
  }
}

TEST(ModelPalette, EveryPaletteColourIsItsOwnNearestAndNeverTransparent) {
  for (int i = 0; i < 255; ++i) {
    const Rgb c = model::PaletteColor(static_cast<uint8_t>(i));
    // The grey ramp repeats four of the cube's greys: either index will do.
    EXPECT_EQ(model::PaletteColor(model::NearestIndex(c)).r, c.r) << "index " << i;
    EXPECT_EQ(model::PaletteColor(model::NearestIndex(c)).g, c.g) << "index " << i;
    EXPECT_EQ(model::PaletteColor(model::NearestIndex(c)).b, c.b) << "index " << i;
  }
  // Black is the cube's 0, not the transparent 255 that draws as black.
  EXPECT_EQ(model::NearestIndex({0, 0, 0}), 0);
  EXPECT_EQ(model::NearestIndex({-1, -1, -1}), 0);
  EXPECT_EQ(model::NearestIndex({2, 2, 2}), 215);
  // A grey between cube levels goes to the grey ramp (sRGB 0.45 = 115;
  // the ramp's 114 is index 216 + 17), not to a tinted cube colour.
  EXPECT_EQ(model::NearestIndex({0.45f, 0.45f, 0.45f}), 216 + 17);
}

// A flat image of one colour, 0xAARRGGBB.
model::Image Flat(int w, int h, uint32_t pixel) {
  return model::Image{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel)};
}

TEST(ModelTexels, DitherKeepsTheMeanColourWhereNearestBands) {
  // An orange between the cube's levels: nearest gives one flat colour;
  // the dithered texels average to the orange in linear light.
  const model::Image orange = Flat(64, 64, 0xffe0701c);
  const std::vector<uint8_t> flat = model::ToPalette(orange, model::Dither::kNone);
  EXPECT_EQ(std::set<uint8_t>(flat.begin(), flat.end()).size(), 1u);
  const std::vector<uint8_t> dithered = model::ToPalette(orange, model::Dither::kFloydSteinberg);
  EXPECT_GT(std::set<uint8_t>(dithered.begin(), dithered.end()).size(), 1u);
  double mean[3] = {0, 0, 0};
  for (const uint8_t t : dithered) {
    ASSERT_NE(t, B_TRANSPARENT_MAGIC_CMAP8);
    const Rgb c = model::PaletteColor(t);
    mean[0] += model::SrgbToLinear(c.r) / dithered.size();
    mean[1] += model::SrgbToLinear(c.g) / dithered.size();
    mean[2] += model::SrgbToLinear(c.b) / dithered.size();
  }
  EXPECT_NEAR(mean[0], model::SrgbToLinear(0xe0 / 255.0f), 0.01);
  EXPECT_NEAR(mean[1], model::SrgbToLinear(0x70 / 255.0f), 0.01);
  EXPECT_NEAR(mean[2], model::SrgbToLinear(0x1c / 255.0f), 0.01);
  // A palette colour needs no dither: every texel is its index.
  for (const uint8_t t : model::ToPalette(Flat(8, 8, kSystemColorMap[100]), model::Dither::kFloydSteinberg))
    EXPECT_EQ(t, 100);
}

TEST(ModelTexels, ResampleAveragesAreasAndKeepsEdges) {
  // A 4 x 2 image, left half black and right half white, halved: each new
  // texel covers one colour alone.
  model::Image image{
      4, 2, {0xff000000, 0xff000000, 0xffffffff, 0xffffffff, 0xff000000, 0xff000000, 0xffffffff, 0xffffffff}};
  const model::Image half = model::Resample(image, 2, 1);
  EXPECT_EQ(half.pixels, (std::vector<uint32_t>{0xff000000, 0xffffffff}));
  // To one texel: the mean in linear light, sRGB 188, not 128.
  const model::Image one = model::Resample(image, 1, 1);
  EXPECT_EQ(one.pixels[0] & 0xff, 188u);
  // Enlarged: flat stays flat.
  for (const uint32_t p : model::Resample(Flat(3, 3, 0xff336699), 7, 5).pixels) EXPECT_EQ(p, 0xff336699u);
}

TEST(ModelConvert, ScenesAreSplitIntoMeshesTheLoaderReadsQuickly) {
  // A grid of 50 x 50 vertices, 4 802 triangles: two meshes of at most
  // 2 000 vertices, none collapsed at a spacing of 6 units.
  Mesh grid;
  constexpr uint32_t kSide = 50;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) grid.positions.push_back({x * 1.0, y * 1.0, 0.0});
  }
  for (uint32_t y = 0; y + 1 < kSide; ++y) {
    for (uint32_t x = 0; x + 1 < kSide; ++x) {
      const uint32_t i = y * kSide + x;
      grid.faces.push_back({{i, i + 1, i + kSide}});
      grid.faces.push_back({{i + 1, i + kSide + 1, i + kSide}});
    }
  }
  grid.colors.assign(grid.positions.size(), Rgb{});
  model::Converted out;
  std::string error;
  ASSERT_TRUE(model::Convert(grid, {}, &out, &error)) << error;
  EXPECT_EQ(out.meshes, 2);
  int vertices = 0, most = 0;
  for (size_t at = 0; at < out.scene.size();) {
    const size_t end = out.scene.find('\n', at);
    const std::string line = out.scene.substr(at, end - at);
    if (line.rfind("Mesh:", 0) == 0) vertices = 0;
    if (line.rfind("Vertex:", 0) == 0) most = std::max(most, ++vertices);
    at = end + 1;
  }
  EXPECT_EQ(most, model::kMeshVertices);
  EXPECT_EQ(out.triangles, 4802);
  EXPECT_EQ(out.collapsed, 0);

  EXPECT_FALSE(model::Convert(Mesh{}, {}, &out, &error));
  EXPECT_EQ(error, "nothing to draw: the model has no faces");
  Mesh point = Cube();
  for (Vec3& p : point.positions) p = Vec3{1, 2, 3};
  EXPECT_FALSE(model::Convert(point, {}, &out, &error));
  EXPECT_EQ(error, "cannot be placed: all its points lie in one place");
  model::ConvertOptions huge;
  huge.scale = 2;
  EXPECT_FALSE(model::Convert(Cube(), huge, &out, &error));
  EXPECT_NE(error.find("cannot be placed without wrap"), std::string::npos) << error;
}

}  // namespace
