// SPDX-License-Identifier: MIT
#pragma once

#include "model/mesh.h"

namespace model {

// Drops the faces nothing can draw: a corner naming a vertex the mesh does
// not have, a corner at an infinite or NaN position, or zero area. Each is
// counted under its reason in *drops. Vertices stay, used or not.
void CleanFaces(Mesh& mesh, DropCounts* drops);

// Makes vertices that agree in position, colour and texture coordinates
// one, so that faces share their edges (as --fix-winding needs) and the
// scene lists each once. Returns how many were joined into another.
int64_t JoinIdenticalVertices(Mesh& mesh);

}  // namespace model
