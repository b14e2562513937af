// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/convert.h"
#include "model/mesh.h"
#include "model/placement.h"
#include "model/texture_plan.h"

namespace model {

// What the scene text is written from: the placed mesh, its textures' plans
// and texel files, each face's shade and palette index.
struct SceneParts {
  const Mesh& mesh;
  const Placement& placement;
  const std::vector<TexturePlan>& plans;
  const std::vector<int8_t>& faceShades;
  const std::vector<uint8_t>& faceColors;
};

// Writes the scene: one lattice of meshes of at most kMeshVertices vertices
// and kMeshTextures textures, in the faces' order. Faces of zero area once
// placed never draw: they are left out and counted (out->collapsed), as are
// the faces whose texture coordinates span more than one repeat
// (out->clampedRepeats). The text goes to options.sink a mesh at a time when
// one is set, else to out->scene. False with the reason in *error when
// nothing is left to draw, the sink refuses the text, or the program is
// asked to stop.
bool WriteScene(const SceneParts& parts, const ConvertOptions& options, Converted* out, std::string* error);

}  // namespace model
