// SPDX-License-Identifier: MIT
#include "platform/osmesa/osmesa_peer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

// Draws a list of triangles with OpenGL into a buffer in ordinary memory. The constructor makes
// the context current on that buffer and sets up pixel coordinates, Load turns the triangles into
// vertex arrays and uploads the texture, and Draw sends the arrays for the chosen mode. If the
// constructor fails it sets the error text, and the later GL work is skipped. The context is made
// current only once, so it must still be current on the calling thread for the other calls.
struct OsmesaPeerQF::State {
  OSMesaContext context = nullptr;
  std::vector<uint32_t> buffer;
  GLuint texture = 0;
  int width = 0;
  int height = 0;
  std::vector<float> positions;  // x, y for each corner
  std::vector<float> texels;     // u, v for each corner, as fractions of the texture
  std::vector<uint8_t> colors;   // r, g, b, a for each corner
  std::vector<float> lines;      // x, y: six corners a triangle, two for each edge
  std::vector<uint8_t> lineColors;
};

OsmesaPeerQF::OsmesaPeerQF(int width, int height) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.width = width;
  s.height = height;
  // The context is given this buffer's address below, so the vector must not be resized
  // afterwards.
  s.buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  s.context = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
  if (s.context == nullptr) {
    error_ = "no off-screen context";
    return;
  }
  if (OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, width, height) == GL_FALSE) {
    error_ = "the off-screen context cannot be made current";
    return;
  }
  // Rows are stored top first; with the flipped projection below, y = 0 lands in the buffer's
  // first row.
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // y grows downward, as on the other renderers' surfaces.
  const double right = width;
  const double bottom = height;
  glOrtho(0, right, bottom, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glShadeModel(GL_FLAT);
}

OsmesaPeerQF::~OsmesaPeerQF() {
  // Runs before state_ is released, so the buffer outlives the context that draws into it.
  if (state_->context != nullptr) OSMesaDestroyContext(state_->context);
}

std::string OsmesaPeerQF::Name() const {
  if (!error_.empty()) return "";
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name != nullptr ? name : "";
}

void OsmesaPeerQF::Load(const std::vector<PeerTriangleQF>& triangles, const PeerTextureQF& texture) {
  if (!error_.empty()) return;
  State& s = *state_;
  // The texture name is made once and reused by later loads. It stays bound, so Draw need not bind
  // it.
  if (s.texture == 0) glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               texture.argb.data());
  // The texel replaces the corner colour, so the colours Draw also sends do not tint textured
  // triangles.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  s.positions.clear();
  s.texels.clear();
  s.colors.clear();
  s.lines.clear();
  s.lineColors.clear();
  // Scales texel coordinates to fractions: u = 32 in a texture 64 wide becomes 0.5.
  const float du = 1.0f / static_cast<float>(texture.width);
  const float dv = 1.0f / static_cast<float>(texture.height);
  for (const PeerTriangleQF& t : triangles) {
    const uint8_t rgba[4] = {static_cast<uint8_t>(t.argb >> 16), static_cast<uint8_t>(t.argb >> 8),
                             static_cast<uint8_t>(t.argb), 255};
    for (int i = 0; i < 3; ++i) {
      const PeerCornerQF& c = t.corner[i];
      const PeerCornerQF& next = t.corner[(i + 1) % 3];
      // Half a pixel moves whole coordinates to pixel centres: 10 becomes 10.5.
      s.positions.insert(s.positions.end(), {c.x + 0.5f, c.y + 0.5f});
      s.texels.insert(s.texels.end(), {c.u * du, c.v * dv});
      s.colors.insert(s.colors.end(), rgba, rgba + 4);
      // The modulo closes the outline: edges run 0 to 1, 1 to 2 and 2 to 0.
      s.lines.insert(s.lines.end(), {c.x + 0.5f, c.y + 0.5f, next.x + 0.5f, next.y + 0.5f});
      for (int k = 0; k < 2; ++k) s.lineColors.insert(s.lineColors.end(), {255, 255, 0, 255});
    }
  }
}

void OsmesaPeerQF::Clear() {
  if (!error_.empty()) return;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
}

void OsmesaPeerQF::Draw(PeerModeQF mode) {
  if (!error_.empty()) return;
  State& s = *state_;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  if (mode == PeerModeQF::kWire) {
    glDisable(GL_TEXTURE_2D);
    glVertexPointer(2, GL_FLOAT, 0, s.lines.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, s.lineColors.data());
    // Two floats make a corner, so one triangle's 12 floats give 6 line ends.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(s.lines.size() / 2));
  } else {
    glVertexPointer(2, GL_FLOAT, 0, s.positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, s.colors.data());
    if (mode == PeerModeQF::kTexture) {
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, s.texels.data());
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.positions.size() / 2));
    // Also reached when the array was not enabled, where disabling it changes nothing.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glFinish();
}

// The pointer is to the peer's own buffer and lasts only as long as the peer; the next Clear or
// Draw changes what it shows.
const void* OsmesaPeerQF::Pixels() const {
  return state_->buffer.data();
}
