// SPDX-License-Identifier: MIT
#pragma once

#include "scene/lattice.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace geometry {

// The focal length of the perspective divide, in pixels: the viewer's. A
// renderer may use another (a view of another size keeping the same field
// of view), from 1 to kMaxFocalLength, so that c * focal fits 32 bits.
inline constexpr int32_t kFocalLength = 200;
inline constexpr int32_t kMaxFocalLength = 32767;

// A camera-space point's screen column or row: c * focal / z about the
// centre. The product and the quotient are formed in 32 bits (a 16-bit
// product would fold every point beyond +-163 onto the wrong place), and the
// result is saturated to the 16-bit range. Depth 0 skips the divide.
Coord ProjectCoordinate(Coord c, Coord z, Coord half, int32_t focal = kFocalLength);

// ProjectCoordinate's result for a depth of kNearPlane or more, the quotient
// taken in double precision, which a processor divides faster. For
// |n| < 2^31 and 0 < z < 2^15 the rounded quotient lies closer to n / z than
// 1 / z, the least distance of n / z from a whole number other than itself,
// so truncating it gives the integer quotient.
inline Coord ProjectInFront(Coord c, Coord z, Coord half, int32_t focal) {
  const int32_t n = static_cast<int32_t>(c) * focal;
  const int32_t q = static_cast<int32_t>(static_cast<double>(n) / static_cast<double>(z)) + half;
  return static_cast<Coord>(q < INT16_MIN ? INT16_MIN : q > INT16_MAX ? INT16_MAX : q);
}

// A point's column and row at once, as ProjectInFront gives each: the two
// quotients in one two-lane division where the processor has one, the
// saturation to 16 bits in one saturating pack.
inline void ProjectPointInFront(Coord x, Coord y, Coord z, Coord halfX, Coord halfY, int32_t focal,
                                Coord* column, Coord* row) {
#if defined(__SSE2__)
  const __m128d n =
      _mm_cvtepi32_pd(_mm_set_epi32(0, 0, static_cast<int32_t>(y) * focal, static_cast<int32_t>(x) * focal));
  const __m128d d = _mm_set1_pd(static_cast<double>(z));
  const __m128i q = _mm_add_epi32(_mm_cvttpd_epi32(_mm_div_pd(n, d)), _mm_set_epi32(0, 0, halfY, halfX));
  const __m128i packed = _mm_packs_epi32(q, q);
  *column = static_cast<Coord>(_mm_extract_epi16(packed, 0));
  *row = static_cast<Coord>(_mm_extract_epi16(packed, 1));
#else
  *column = ProjectInFront(x, z, halfX, focal);
  *row = ProjectInFront(y, z, halfY, focal);
#endif
}

// Projects the lattice's origin, each mesh's origin, and the clip polygons of
// the meshes' triangles to screen coordinates on a surface whose last column
// and row are width and height.
void Project(LatticeQF* lattice, Coord width, Coord height, int32_t focal = kFocalLength);

// Project's parts: one triangle's clip polygon, about the surface's centre
// (half the last column and row); the lattice's and its meshes' origins.
void ProjectTriangle(TriangleQF& triangle, Coord halfWidth, Coord halfHeight, int32_t focal = kFocalLength);
void ProjectOrigins(LatticeQF* lattice, Coord width, Coord height, int32_t focal = kFocalLength);

}  // namespace geometry
