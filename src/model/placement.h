// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh.h"
#include "scene/lattice_name.h"
#include "scene/start_placement.h"

// Where an imported model sits: centred in the viewer's default view, as
// large as the 16-bit coordinates allow at every angle of the turn.
namespace model {

// The model is seen through the viewer's start-up placement
// (scene/start_placement.h) as its lattice kTurningLatticeName; the
// camera's near plane and focal length are the projection's own
// (geometry::kNearPlane, geometry::kFocalLength).
// Camera x and y are kept within 163, where x * 200 still fits 16 bits, so
// that no stage that forms that product narrower than the projection does
// can fold a point across the screen; at the fit depth the near plane binds
// first in any case.
inline constexpr int kMaxCameraXY = 163;
// The depth tests of the ordering stay exact within 447.
inline constexpr int kMaxCameraZ = 447;

// Every mesh is scaled by a half, so that with the lattice's 2 one model unit
// is one camera unit: the finest step the camera-space integers keep, and a
// scale the 8.8 matrices hold exactly.
inline constexpr double kMeshScale = 0.5;

// The fit: the model's bounding sphere is this many camera units across its
// radius, its centre this deep in front of the viewer. A sphere of 150 at
// 240 keeps its near side at 90, in front of the near plane, and spans 160 of
// the 179 rows above and below the centre of the screen.
inline constexpr double kFitRadius = 150;
inline constexpr int kFitDepth = 240;

// The turn in fixed point is not quite a rotation: the tables are truncated
// and every matrix product is shifted down. A point r units from the
// lattice's origin lands within kTurnGrowth * r + kTurnSlack of it at every
// angle (a test holds this over the whole turn and random angles).
inline constexpr double kTurnGrowth = 1.03;
inline constexpr double kTurnSlack = 3;

struct Placement {
  Vec3 centre;                                    // of the bounding sphere, in the renderer's axes
  double radius = 0;                              // of the bounding sphere, in the model's units
  double unitsPerModelUnit = 0;                   // the scale from the model's units to the scene's
  double reach = 0;                               // the farthest vertex from the centre, in scene units
  std::array<int16_t, 3> latticeOrigin{};         // the lattice's "Origin:"
  std::array<int32_t, 3> cameraOrigin{};          // where it lands in camera space
  std::vector<std::array<int16_t, 3>> positions;  // every vertex, in scene units
  int64_t collapsed = 0;                          // faces of zero area once rounded
};

// The smallest sphere enclosing the points, found by Ritter's method
// (within a few per cent of the least one).
void BoundingSphere(const std::vector<Vec3>& points, Vec3* centre, double* radius);

// The sphere's centre moved to the middle of the points' height, and its
// radius made to take them all in again (a centre already within a
// hundredth of the radius of it is kept): a turntable turns about the
// vertical through the centre, and a model whose sphere sits high or low
// on it (legs spread wide, a figure on a broad base) then stands in the
// middle of the picture, not above or below it.
void CentreInHeight(const std::vector<Vec3>& points, Vec3* centre, double* radius);

// The lattice origin that puts the model's centre at (0, 0, depth) in camera
// space once the registry's placement has turned and moved it, and where it
// lands exactly.
std::array<int16_t, 3> LatticeOriginFor(int depth, std::array<int32_t, 3>* lands);

// The largest distance from the lattice origin at which no coordinate of
// the turned model can wrap or reach the near plane.
double MaxReach(const std::array<int32_t, 3>& cameraOrigin);

// Places the mesh (already in the renderer's axes) at scale times the fit.
// False with the reason in *error when it cannot be placed without wrap:
// a scale too large (the message names the largest), no extent, or an
// extent beyond floating point.
bool Place(const Mesh& mesh, double scale, Placement* placement, std::string* error);

}  // namespace model
