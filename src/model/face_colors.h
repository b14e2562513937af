// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "model/light.h"
#include "model/mesh.h"
#include "model/palette.h"
#include "model/texture_plan.h"

namespace model {

// Each face's palette index: its corners' colour, lit; a texture that gets
// no texel file gives the colour at the face's middle (times the vertex
// colours where the mesh tints its textures). Colours that round to the
// same bytes share an index, the nearest of colors.
std::vector<uint8_t> FacePaletteIndices(const Mesh& mesh, const Light& light,
                                        const std::vector<TexturePlan>& plans, const IndexColors& colors);

}  // namespace model
