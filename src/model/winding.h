// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "model/mesh.h"

// Which side of a face is its front. The renderer draws a face when its
// corners run counter-clockwise on the screen, that is when the normal
// (b - a) x (c - a) of its corners in the renderer's axes points toward the
// viewer; a face seen from behind is not drawn.
namespace model {

// Reverses every face (--flip).
void FlipWinding(Mesh& mesh);

// Adds a reversed copy of every face after all of them (--double-sided), so
// that both sides draw.
void DoubleSide(Mesh& mesh);

// Orients every face consistently with its neighbours and each connected
// piece outward (--fix-winding): faces across a shared edge are made to run
// that edge in opposite directions, starting from the first face of each
// piece; then a piece that encloses a negative volume (measured about its
// own centre) is turned inside out. Edges shared by more than two faces
// carry no orientation. Returns the number of faces reversed.
int64_t FixWinding(Mesh& mesh);

// The face's normal, not normalised.
Vec3 FaceNormal(const Mesh& mesh, const Face& face);

}  // namespace model
