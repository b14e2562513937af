// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "scene/data.h"

// Where a scene stands in front of the viewer and what turns, beyond the
// viewer's fixed start-up placement (startup.h): which lattices turn, by how
// much, and a placement that fits any scene to the view.
namespace placement {

// The lattices that turn. A name picks the first lattice of that name (none
// when no lattice has it); an empty name picks the lattice "Tazu" when the
// scene has one, and every lattice otherwise.
std::vector<LatticeQF*> TurningLattices(DataQF& scene, const std::string& name);

// How far a scene is fitted: the distance of its bounding sphere's centre
// from the viewer. The sphere is given the radius (about 812) that is seen
// across 288 pixels from there with the focal length of 200 - 80 % of the
// view's 360 rows - clear of the near plane and of the 16-bit range at any
// angle of the turn.
inline constexpr double kFitDistance = 1390.0;
// The fitted scene never reaches further from the viewer than this on any
// axis, so that no camera-space coordinate can wrap.
inline constexpr double kFitReach = 30000.0;

// What FitScene did, for a caller that zooms or reports it.
struct FitResult {
  bool fitted = false;
  double factor = 1.0;  // the scene's size was multiplied by it
  Coord distance = 0;   // of the sphere's centre from the viewer
  std::string why;      // when not fitted
};

// Places a freshly loaded scene so that its bounding sphere - with every
// turning lattice swept through all its angles about its own origin -
// stands centred in the view at kFitDistance, 80 % of its height. The
// scene is resized by scaling every position (vertices and origins), which
// keeps its detail, and by the registry's scale where positions would leave
// the 16-bit range; then the registry is moved. The turning lattices' and
// the registry's angles stay as the scene file left them. A scene without
// vertices is not moved (why says so).
FitResult FitScene(DataQF& scene, const std::vector<LatticeQF*>& turning);

}  // namespace placement
