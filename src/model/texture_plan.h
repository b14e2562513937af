// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/convert.h"
#include "model/mesh.h"

// Which textures become texel files, at what size, and one texel file for
// each shade of light that falls on a texture's faces.
namespace model {

// What each source texture becomes.
struct TexturePlan {
  bool mapped = false;
  int width = 0, height = 0;
  Image resampled;
  std::array<int, kShadeLevels> files{};  // per shade, index into Converted::texelFiles, or -1
};

// The plan of every texture: each mapped face loads its own buffer of the
// rows its points reach, so the budget is shared by the faces that use a
// texture; past it, a texture is baked into face colours (counted in
// out->texturesBaked, the mapped ones in out->texturesMapped).
std::vector<TexturePlan> PlanTextures(const Mesh& mesh, const ConvertOptions& options, Converted* out);

// Whether the face is drawn with its texture's texel file.
bool IsMapped(const Mesh& mesh, const std::vector<TexturePlan>& plans, const Face& face);

// Each mapped face's shade (kShadeLevels - 1 for every other face), and a
// texel file in out->texelFiles for each shade of a texture that a face
// uses. False with the reason in *error when a texel file's name is longer
// than a scene can carry.
bool MakeTexelFiles(const Mesh& mesh, const ConvertOptions& options, std::vector<TexturePlan>& plans,
                    std::vector<int8_t>* faceShades, Converted* out, std::string* error);

// A face's texture coordinates moved by whole repeats into 0..1, as far as
// they fit there: a face that spans more than one repeat shows its texture
// once, clamped at the edge, and *clamped says so.
std::array<Uv, 3> FaceUvs(const Mesh& mesh, const Face& face, bool* clamped);

}  // namespace model
