// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "scene/fixed.h"

struct VertexQF;

// A surface description shared by any number of triangles: how they are
// drawn, a palette colour, and for texture mapping a block of texels and one
// texture point per corner.
struct TextureQF {
  // Stored as a plain 32-bit value: a mode that is none of these is not drawn.
  enum RenderMode : int32_t { kWireframe = 1, kPolygon = 2, kTexture = 3 };

  static constexpr int kMaxPoints = 5;

  VertexQF* points[kMaxPoints] = {};
  Coord pointCount = 0;
  RenderMode mode = static_cast<RenderMode>(0);
  unsigned char* pixels = nullptr;  // width x height palette indices, owned
  // Zero bytes every buffer carries past its pixelCount, so a read of up to
  // eight bytes that starts on the last texel stays inside the block.
  static constexpr int32_t kSlack = 7;
  unsigned char color = 0;
  Coord width = 0;
  Coord height = 0;
  // Bytes in pixels. A later "Width:" can change width without changing the
  // buffer, so the texture remembers what it really holds.
  int32_t pixelCount = 0;

  TextureQF() = default;
  // Frees the texel buffer and the texture points it kept, which it owns.
  ~TextureQF();
  TextureQF(const TextureQF&) = delete;
  TextureQF& operator=(const TextureQF&) = delete;

  void SetMode(RenderMode value) { mode = value; }
  void SetColor(unsigned char value) { color = value; }
  // Attaches a new uninitialised buffer of w x h bytes when that product is
  // positive, freeing any earlier one; width and height are not changed.
  void SetTexture(Coord w, Coord h);
  // Replaces the texel buffer by a zero-filled one of count bytes (none for
  // a count of 0 or less: an empty buffer).
  void AttachPixels(int32_t count);
  // Appends a texture point while fewer than five are held, and then owns
  // it. With five held it does nothing: the point stays the caller's.
  void AddVertex(VertexQF* point);
};
