// SPDX-License-Identifier: MIT
#include "geometry/depth_order.h"

#include <utility>

#include "geometry/plane.h"

namespace geometry {

void ExtentsOf(TriangleQF& t) {
  // The start from clip[0] happens whatever clipCount is.
  Coord minX = t.clip[0].x, maxX = minX;
  Coord minY = t.clip[0].y, maxY = minY;
  Coord minZ = t.clip[0].z, maxZ = minZ;
  // clip[0] is already counted, so with a clipCount of 0 or 1 the loop does nothing and every
  // extent is that one vertex's.
  for (int i = 1; i < t.clipCount; ++i) {
    const VertexQF& v = t.clip[i];
    if (v.x < minX) minX = v.x;
    if (v.x > maxX) maxX = v.x;
    if (v.y < minY) minY = v.y;
    if (v.y > maxY) maxY = v.y;
    if (v.z < minZ) minZ = v.z;
    if (v.z > maxZ) maxZ = v.z;
  }
  t.minX = minX;
  t.minY = minY;
  t.minZ = minZ;
  t.maxX = maxX;
  t.maxY = maxY;
  t.maxZ = maxZ;
}

void Extents(Entry<TriangleQF>* triangles) {
  for (Entry<TriangleQF>* node = triangles; node != nullptr; node = node->next) ExtentsOf(*node->item);
}

void Swap(Entry<TriangleQF>* a, Entry<TriangleQF>* b) {
  std::swap(a->item, b->item);
}

void ZSort(Entry<TriangleQF>* triangles) {
  if (triangles == nullptr || triangles->next == nullptr) return;
  Entry<TriangleQF>* left = triangles;
  Entry<TriangleQF>* right = left->next;
  while (right != nullptr) {
    // The strict comparison leaves equal depths in their order. For maxZ 5, 9, 7 the first
    // exchange gives 9, 5, 7 at the head, where there is nothing to walk back to; the next gives
    // 9, 7, 5, and one step back finds 9 and 7 in order.
    if (right->item->maxZ > left->item->maxZ) {
      Swap(left, right);
      if (left->prev != nullptr) {
        right = left;
        left = left->prev;
        continue;
      }
    }
    left = right;
    right = right->next;
  }
}

// In a list sorted by maxZ, b reaches no farther than a, so equality means that b lies flat at a's
// greatest depth: with a from 10 to 40, b passes only if it spans 40 to 40.
bool ZOverlap(const TriangleQF* a, const TriangleQF* b) {
  return a->maxZ == b->minZ;
}

// The bounds are inclusive, so boxes that merely share an edge overlap.
bool XYOverlap(const TriangleQF* a, const TriangleQF* b) {
  return a->minX <= b->maxX && b->minX <= a->maxX && a->minY <= b->maxY && b->minY <= a->maxY;
}

namespace {

bool HasPlane(const TriangleQF* t) {
  return t->vertexCount >= 3;
}

}  // namespace

bool Inside(const TriangleQF* a, const TriangleQF* b) {
  // With no plane to test against, true makes Painters leave the pair as it is.
  if (!HasPlane(a) || !HasPlane(b)) return true;
  const PlaneQF plane = PlaneQF::Of(*b);
  for (int i = 0; i < 3; ++i) {
    if (plane.Side(*a->vertices[i]) < 0) return false;
  }
  return true;
}

bool Outside(const TriangleQF* a, const TriangleQF* b) {
  if (!HasPlane(a) || !HasPlane(b)) return true;
  const PlaneQF plane = PlaneQF::Of(*a);
  for (int i = 0; i < 3; ++i) {
    if (plane.Side(*b->vertices[i]) > 0) return false;
  }
  return true;
}

bool Backface(const TriangleQF* t) {
  if (!HasPlane(t)) return false;
  // d is the plane's value at the origin, where the viewer is; a plane seen exactly edge-on, with
  // d 0, counts as facing away.
  return PlaneQF::Of(*t).d <= 0;
}

// Needs the extents filled and the list sorted by ZSort. The box tests come first because they are
// cheaper than building planes. After an exchange the earlier triangle sits in the next node and
// is compared again there, so one pass can carry it several places along.
void Painters(Entry<TriangleQF>* triangles) {
  for (Entry<TriangleQF>* node = triangles; node != nullptr && node->next != nullptr; node = node->next) {
    const TriangleQF* a = node->item;
    const TriangleQF* b = node->next->item;
    if (!ZOverlap(a, b)) continue;
    if (!XYOverlap(a, b)) continue;
    if (Inside(a, b)) continue;
    if (Outside(a, b)) continue;
    Swap(node, node->next);
  }
}

}  // namespace geometry
