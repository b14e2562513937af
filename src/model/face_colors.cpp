// SPDX-License-Identifier: MIT
#include "model/face_colors.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/palette.h"
#include "model/texels.h"
#include "model/winding.h"

namespace model {

namespace {

// The texel at the face's middle, tinted and lit.
Rgb BakedColor(const Mesh& mesh, const Face& face, const Light& light) {
  // Each corner adds a third of its coordinates, so u values of 0, 0 and 0.9 sample the image at
  // 0.3.
  Uv middle;
  for (const uint32_t c : face.corners) {
    middle.u += mesh.uvs[c].u / 3;
    middle.v += mesh.uvs[c].v / 3;
  }
  Rgb texel = Sample(mesh.textures[face.texture], middle);
  const auto shade = static_cast<float>(Shade(FaceNormal(mesh, face), light));
  Rgb tint{1, 1, 1};
  if (mesh.tintTextures) {
    // The sum must start from zero, as the default white would be added to it. Without tinting,
    // the ones above leave the texel's colour unchanged.
    tint = Rgb{0, 0, 0};
    for (const uint32_t c : face.corners) {
      const Rgb v = mesh.colors[c];
      tint.r += (mesh.linearColors ? v.r : SrgbToLinear(v.r)) / 3;
      tint.g += (mesh.linearColors ? v.g : SrgbToLinear(v.g)) / 3;
      tint.b += (mesh.linearColors ? v.b : SrgbToLinear(v.b)) / 3;
    }
  }
  return Rgb{LinearToSrgb(std::min(1.0f, SrgbToLinear(texel.r) * tint.r * shade)),
             LinearToSrgb(std::min(1.0f, SrgbToLinear(texel.g) * tint.g * shade)),
             LinearToSrgb(std::min(1.0f, SrgbToLinear(texel.b) * tint.b * shade))};
}

}  // namespace

std::vector<uint8_t> FacePaletteIndices(const Mesh& mesh, const Light& light,
                                        const std::vector<TexturePlan>& plans, const IndexColors& colors) {
  // Every face starts with its flat corner colour, and the loop replaces it only where a texture
  // has to be baked.
  std::vector<Rgb> faceColors = FaceColors(mesh, light);
  const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    // BakedColor reads uvs by corner, so it needs one for each position. A texture of -1, or one
    // without a plan, keeps the flat colour.
    if (!hasUvs || face.texture < 0 || face.texture >= static_cast<int32_t>(plans.size())) continue;
    if (plans[face.texture].mapped || mesh.textures[face.texture].width <= 0) continue;
    faceColors[f] = BakedColor(mesh, face, light);
  }
  std::unordered_map<uint32_t, uint8_t> nearest;
  std::vector<uint8_t> indices(mesh.faces.size());
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const Rgb c = faceColors[f];
    const auto byte = [](float v) {
      return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    // The rounded bytes pack into one key: 1, 0.5, 0 become 255, 128, 0 and the key 0xFF8000.
    const uint32_t key = byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    auto found = nearest.find(key);
    // The palette is searched once for each key, with the unrounded colour of the first face that
    // has it; later faces with that key reuse the answer.
    if (found == nearest.end()) found = nearest.emplace(key, colors.Nearest(c)).first;
    indices[f] = found->second;
  }
  return indices;
}

}  // namespace model
