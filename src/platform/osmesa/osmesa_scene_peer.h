// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/peer_polygons.h"

// The OpenGL renderer of the off-screen library drawing a whole scene as an
// OpenGL program would: every mesh's triangles loaded once as vertex arrays,
// and each frame one matrix and one draw call a mesh, with a depth buffer
// and back faces culled by the hardware's rule, into a 32-bit buffer of its
// own; finished before Draw returns. Its thread count is fixed when the
// process makes its first context (LP_NUM_THREADS in the environment).
class OsmesaScenePeerQF {
 public:
  explicit OsmesaScenePeerQF(const PeerCameraQF& camera);
  ~OsmesaScenePeerQF();
  OsmesaScenePeerQF(const OsmesaScenePeerQF&) = delete;
  OsmesaScenePeerQF& operator=(const OsmesaScenePeerQF&) = delete;

  const std::string& Error() const { return error_; }
  std::string Name() const;

  void Load(const std::vector<PeerMeshQF>& meshes);
  // One frame: the matrices in the order of the meshes given to Load.
  void Draw(const std::vector<PeerMatrixQF>& matrices);
  const void* Pixels() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};
