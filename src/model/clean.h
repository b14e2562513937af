#pragma once

#include "model/mesh.h"

namespace model {

// Drops the faces nothing can draw: a corner naming a vertex the mesh does
// not have, a corner at an infinite or NaN position, or zero area. Each is
// counted under its reason in *drops. Vertices stay, used or not.
void CleanFaces(Mesh& mesh, DropCounts* drops);

}  // namespace model
