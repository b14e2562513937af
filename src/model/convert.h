// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/axes.h"
#include "model/light.h"
#include "model/mesh.h"
#include "model/palette.h"
#include "model/texels.h"

// A plain mesh made into a scene: its axes mapped, its faces oriented, it is
// placed for the viewer's turn, lit, given palette colours and texel files,
// split into meshes the loader reads quickly, and written as scene text.
// Nothing here touches a file.
namespace model {

// A mesh of the scene holds at most this many vertices: the loader looks
// every corner up among its mesh's vertices one by one, so a mesh of this
// size still loads in a moment. Texture indices are 16-bit.
inline constexpr int kMeshVertices = 2000;
inline constexpr int kMeshTextures = 30000;
// The bytes of texels an imported scene may make the loader allocate: every
// texture-mapped face gets a buffer of its own of the texture's width times
// the rows its points reach. Past it, textures are baked into face colours.
// (The loader's own limit over any scene, Limits::kTexelBudget, is higher.)
inline constexpr int64_t kImportTexelBudget = int64_t{64} << 20;

// The longest file name a scene's "Prefix:" statement carries.
inline constexpr size_t kMaxPrefixName = 79;

// Texture-mapped faces are lit by choosing among this many copies of their
// texture, from the ambient share to full light: a texel file per shade
// that some face uses.
inline constexpr int kShadeLevels = 8;

struct ConvertOptions {
  Up up = Up::kY;
  Vec3 rotate;  // degrees about x, y and z after the up axis is mapped
  bool flip = false;
  bool doubleSided = false;
  bool fixWinding = false;
  double scale = 1;  // times the fit to the default view
  Light light;
  Dither dither = Dither::kFloydSteinberg;
  // What the indices show, to match and dither into: null, the system
  // colour map.
  std::shared_ptr<const IndexColors> colors;
  const IndexColors& Colors() const { return colors != nullptr ? *colors : SystemColors(); }
  int textureSide = 0;              // 0: chosen from the image and the budget
  std::string texelStem = "model";  // texel files are STEM-N.raw
  int64_t texelBudget = kImportTexelBudget;
  // When set, the scene text goes here a mesh at a time instead of into
  // Converted::scene, so a large model's text is never held whole. False
  // stops the conversion.
  std::function<bool(const std::string&)> sink;
};

struct TexelFile {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> texels;
};

struct Converted {
  std::string scene;  // empty when streamed
  std::vector<TexelFile> texelFiles;
  int meshes = 0;
  int64_t triangles = 0;       // written
  int64_t collapsed = 0;       // of zero area once placed, left out
  int64_t clampedRepeats = 0;  // textured faces spanning more than one repeat, shown once
  int64_t reversed = 0;        // by --fix-winding
  int texturesMapped = 0;      // as texel files, one per shade used
  int texturesBaked = 0;       // into face colours, past the budget
  int colorsUsed = 0;          // distinct palette indices in faces and texels
  double unitsPerModelUnit = 0;
};

// False with the reason in *error when the mesh has nothing to draw, cannot
// be placed without wrap, or the sink refuses the text.
bool Convert(Mesh mesh, const ConvertOptions& options, Converted* out, std::string* error);

// The scene-file text of a number, as the loader reads it back.
std::string ScaleText(double value);

}  // namespace model
