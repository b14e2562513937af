// SPDX-License-Identifier: MIT
#pragma once

#include "model/mesh.h"

namespace model {

// Which axis of the model file points up.
enum class Up { kY, kZ };

// Turns the model into the renderer's axes: x to the right, y down, z away
// from the viewer. A y-up model whose front looks along +z (toward the
// viewer, as glTF and OBJ have it) gets a half turn about x, (x, y, z) ->
// (x, -y, -z); a z-up model whose front looks along -y gets a quarter turn
// first, (x, y, z) -> (x, z, -y). Both are rotations, so the winding of every
// face, and with it which side is the front, is kept.
Vec3 ToRendererAxes(Vec3 p, Up up);
void MapAxes(Mesh& mesh, Up up);

// A direction given in the usual model frame (x right, y up, z toward the
// viewer) in the renderer's axes.
Vec3 FromViewerFrame(Vec3 direction);

}  // namespace model
