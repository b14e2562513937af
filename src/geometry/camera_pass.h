// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "scene/lattice.h"

namespace geometry {

// The near clip and the projection of one lattice (ZClip, then Project) as
// one walk over its triangles, each triangle clipped and projected while it
// is in the cache, the origins projected after. The lattice ends as the two
// stages in turn leave it: the clip of a triangle reads its corners and
// texture points, which no projection writes, and the projection reads and
// writes that triangle's clip polygon only.
//
// A triangle listed twice would be projected twice by Project but once here;
// the walk tells it by the visit mark (which must differ from the mark of the
// pass before), and then runs ZClip and Project over the lattice after all,
// which rewrite everything the walk wrote.
void ZClipAndProject(LatticeQF* lattice, Coord width, Coord height, int32_t focal, uint32_t visit);

}  // namespace geometry
