// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/peer_polygons.h"

// The OpenGL renderer of the off-screen library drawing a polygon list into
// a 32-bit buffer of its own, for benchmarks that set it beside this
// renderer: vertex arrays drawn as lines, triangles and textured triangles
// (nearest texel, no depth test, no blending), finished before Draw returns.
// Its rasteriser picks its thread count when the first context is made
// (LP_NUM_THREADS in the environment).
class OsmesaPeerQF {
 public:
  OsmesaPeerQF(int width, int height);
  ~OsmesaPeerQF();
  OsmesaPeerQF(const OsmesaPeerQF&) = delete;
  OsmesaPeerQF& operator=(const OsmesaPeerQF&) = delete;

  const std::string& Error() const { return error_; }
  // The renderer's own name for itself.
  std::string Name() const;

  void Load(const std::vector<PeerTriangleQF>& triangles, const PeerTextureQF& texture);
  void Clear();
  void Draw(PeerModeQF mode);
  const void* Pixels() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};
