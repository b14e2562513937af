// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "model/mesh.h"

namespace model {

// Which axis of the model file points up, and which way along it.
enum class Up { kY, kZ, kX, kMinusX, kMinusY, kMinusZ };

// The axis named x, y, z, -x, -y or -z (--up); false for any other name.
bool ParseUp(const std::string& name, Up* up);

// Turns the model into the renderer's axes: x to the right, y down, z away
// from the viewer. First its up axis is turned to y: z-up by a quarter turn
// about x, (x, y, z) -> (x, z, -y), so that a front that looks along -y looks
// along +z; -z-up the other way, (x, y, z) -> (x, -z, y); x-up and -x-up by a
// quarter turn about z, (x, y, z) -> (-y, x, z) and (y, -x, z); -y-up by a
// half turn about z, (x, y, z) -> (-x, -y, z). Then the y-up model whose
// front looks along +z (toward the viewer, as glTF and OBJ have it) gets a
// half turn about x, (x, y, z) -> (x, -y, -z). All are rotations, so the
// winding of every face, and with it which side is the front, is kept.
Vec3 ToRendererAxes(Vec3 p, Up up);

// Turns by degrees.x about x, then degrees.y about y, then degrees.z about z,
// right-handed, in the usual model frame (x right, y up, z toward the
// viewer). Quarter turns are exact.
Vec3 Turned(Vec3 p, Vec3 degrees);

// Every position up-mapped, turned (--rotate) and put in the renderer's
// axes. No turn at all leaves the positions as ToRendererAxes alone gives.
void MapAxes(Mesh& mesh, Up up, Vec3 degrees = {});

// A direction given in the usual model frame (x right, y up, z toward the
// viewer) in the renderer's axes.
Vec3 FromViewerFrame(Vec3 direction);

}  // namespace model
