// SPDX-License-Identifier: MIT
#pragma once

#include "scene/entry.h"
#include "scene/triangle.h"

namespace geometry {

// The scratch polygon of the screen-edge clip.
inline constexpr int kScratchSize = 20;

// Cuts the projected clip polygon of every registered triangle to the clip
// window, columns 0 to width - 1 and rows 0 to height - 1 (Sutherland-Hodgman,
// one pass per edge, ping-ponging between the triangle's clip array and a
// scratch polygon). New corners on the left and right edges take
// perspective-correct (depth-weighted) texture coordinates.
//
// A polygon wholly inside the window is passed over: each of the four
// passes would copy it unchanged, vertex 0 first, and the fields a pass does
// not carry are not touched either way, so the triangle ends the same.
void XYClip(Entry<TriangleQF>* triangles, Coord width, Coord height);
// The plain twin: the four passes on every polygon.
void XYClipPlain(Entry<TriangleQF>* triangles, Coord width, Coord height);

// One triangle as XYClip clips it, with a scratch polygon of kScratchSize
// vertices of the caller's.
void XYClipFast(TriangleQF* triangle, Coord width, Coord height, VertexQF* scratch);

// One triangle, all four passes; exposed for tests.
void XYClipTriangle(TriangleQF* triangle, Coord width, Coord height);

// Whether every corner of the polygon lies in the window.
bool InsideWindow(const TriangleQF& triangle, Coord width, Coord height);

}  // namespace geometry
