// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/peer_polygons.h"

// SDL's software renderer drawing a polygon list into a 32-bit surface of
// its own, for benchmarks that set it beside this renderer. Lines, filled
// triangles and textured triangles (nearest texel, no blending) go through
// SDL_RenderDrawLinesF and SDL_RenderGeometry.
class SdlPeerQF {
 public:
  SdlPeerQF(int width, int height);
  ~SdlPeerQF();
  SdlPeerQF(const SdlPeerQF&) = delete;
  SdlPeerQF& operator=(const SdlPeerQF&) = delete;

  // Empty when the renderer was made, else why not.
  const std::string& Error() const { return error_; }

  // The list and texture that Draw draws, converted once here.
  void Load(const std::vector<PeerTriangleQF>& triangles, const PeerTextureQF& texture);
  void Clear();
  // Draws the whole list in the mode and waits until it is on the surface.
  void Draw(PeerModeQF mode);
  const void* Pixels() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};
