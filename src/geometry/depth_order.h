// SPDX-License-Identifier: MIT
#pragma once

#include "scene/entry.h"
#include "scene/triangle.h"

// Putting the registry's triangle list into painting order, farthest first.
// The stages never relink nodes: they exchange the item pointers of two
// nodes, so each frame's sort starts from the order the last one left.
namespace geometry {

// The screen and depth extents of every triangle's clip polygon.
void Extents(Entry<TriangleQF>* triangles);
// Those of one triangle.
void ExtentsOf(TriangleQF& triangle);
// A stable exchange sort by maxZ, greatest first, walking back after every
// exchange: linear on a list that is already in order.
void ZSort(Entry<TriangleQF>* triangles);
// One pass over neighbouring pairs that exchanges a pair when the later
// triangle lies at the earlier one's greatest depth, their boxes overlap, and
// neither plane test says the order is already right.
void Painters(Entry<TriangleQF>* triangles);

bool ZOverlap(const TriangleQF* a, const TriangleQF* b);
bool XYOverlap(const TriangleQF* a, const TriangleQF* b);
// Every one of a's first three corners lies on the positive side of b's plane
// or on it. True when either triangle has fewer than three corners.
bool Inside(const TriangleQF* a, const TriangleQF* b);
// Every one of b's first three corners lies on the negative side of a's plane
// or on it. True when either triangle has fewer than three corners.
bool Outside(const TriangleQF* a, const TriangleQF* b);
// At least three corners, and the viewer is not on the positive side of the
// triangle's plane.
bool Backface(const TriangleQF* t);
void Swap(Entry<TriangleQF>* a, Entry<TriangleQF>* b);

}  // namespace geometry
