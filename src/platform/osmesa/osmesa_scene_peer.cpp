// SPDX-License-Identifier: MIT
#include "platform/osmesa/osmesa_scene_peer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

namespace {

// The far plane of the depth buffer's range, in camera units: past any
// scene of 16-bit coordinates.
constexpr float kFarZ = 65536.0f;

}  // namespace

struct OsmesaScenePeerQF::State {
  OSMesaContext context = nullptr;
  std::vector<uint32_t> buffer;
  PeerCameraQF camera;
  // For each mesh its corners drawn three a triangle, each corner with the
  // triangle's colour (a colour each triangle needs its own corners).
  std::vector<std::vector<float>> positions;
  std::vector<std::vector<uint8_t>> colors;
  // Camera space to the clip space of the surface, column by column.
  float projection[16] = {};
};

OsmesaScenePeerQF::OsmesaScenePeerQF(const PeerCameraQF& camera) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.camera = camera;
  s.buffer.assign(static_cast<size_t>(camera.width) * static_cast<size_t>(camera.height), 0);
  s.context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (s.context == nullptr) {
    error_ = "no off-screen context with a depth buffer";
    return;
  }
  if (OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, camera.width, camera.height) ==
      GL_FALSE) {
    error_ = "the off-screen context cannot be made current";
    return;
  }
  // Row 0 of the buffer at the top, as on the other renderers' surfaces.
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  glViewport(0, 0, camera.width, camera.height);
  // x' = focal x / z + centre, taken at the pixel's centre; y downward; the
  // depth from nearZ to kFarZ onto -1..1; w = z.
  const float w = static_cast<float>(camera.width);
  const float h = static_cast<float>(camera.height);
  const float n = camera.nearZ;
  float* p = s.projection;
  p[0] = 2 * camera.focal / w;
  p[8] = 2 * (camera.centreX + 0.5f) / w - 1;
  p[5] = -2 * camera.focal / h;
  p[9] = 1 - 2 * (camera.centreY + 0.5f) / h;
  p[10] = (kFarZ + n) / (kFarZ - n);
  p[14] = -2 * n * kFarZ / (kFarZ - n);
  p[11] = 1;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The scene's front faces run clockwise on a surface whose rows grow
  // downward; the y flip of the projection makes them counter-clockwise.
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glShadeModel(GL_FLAT);
}

OsmesaScenePeerQF::~OsmesaScenePeerQF() {
  if (state_->context != nullptr) OSMesaDestroyContext(state_->context);
}

std::string OsmesaScenePeerQF::Name() const {
  if (!error_.empty()) return "";
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name != nullptr ? name : "";
}

void OsmesaScenePeerQF::Load(const std::vector<PeerMeshQF>& meshes) {
  if (!error_.empty()) return;
  State& s = *state_;
  s.positions.assign(meshes.size(), {});
  s.colors.assign(meshes.size(), {});
  for (size_t k = 0; k < meshes.size(); ++k) {
    const PeerMeshQF& mesh = meshes[k];
    for (size_t t = 0; t * 3 + 2 < mesh.corners.size(); ++t) {
      const uint32_t argb = mesh.argb[t];
      const uint8_t rgba[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                               static_cast<uint8_t>(argb), 255};
      for (int i = 0; i < 3; ++i) {
        const float* at = &mesh.positions[3 * static_cast<size_t>(mesh.corners[t * 3 + i])];
        s.positions[k].insert(s.positions[k].end(), at, at + 3);
        s.colors[k].insert(s.colors[k].end(), rgba, rgba + 4);
      }
    }
  }
}

void OsmesaScenePeerQF::Draw(const std::vector<PeerMatrixQF>& matrices) {
  if (!error_.empty()) return;
  State& s = *state_;
  OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, s.camera.width, s.camera.height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (size_t k = 0; k < s.positions.size() && k < matrices.size(); ++k) {
    // The mesh's matrix (rows: x, y, z, translation) as a column-major 4 x 4.
    const PeerMatrixQF& m = matrices[k];
    const float model[16] = {m.m[0][0], m.m[0][1], m.m[0][2], 0, m.m[1][0], m.m[1][1], m.m[1][2], 0,
                             m.m[2][0], m.m[2][1], m.m[2][2], 0, m.m[3][0], m.m[3][1], m.m[3][2], 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMultMatrixf(model);
    glVertexPointer(3, GL_FLOAT, 0, s.positions[k].data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, s.colors[k].data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.positions[k].size() / 3));
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glFinish();
}

const void* OsmesaScenePeerQF::Pixels() const {
  return state_->buffer.data();
}
