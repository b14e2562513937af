// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The plain mesh that every importer produces and every step of the import
// works on: positions, triangles, per-vertex colours and texture
// coordinates, and the decoded diffuse textures. Nothing here knows a file
// format or a library.
namespace model {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double k) {
  return {a.x * k, a.y * k, a.z * k};
}
inline double Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A colour with components in 0..1, in sRGB or in linear light as the mesh
// says.
struct Rgb {
  float r = 1, g = 1, b = 1;
};

// A decoded image: rows from the top, each pixel 0xAARRGGBB (the kit's
// B_RGB32 word), sRGB.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Texture coordinates with v = 0 at the top row of the image.
struct Uv {
  float u = 0, v = 0;
};

struct Face {
  std::array<uint32_t, 3> corners{};
  int32_t texture = -1;  // index into Mesh::textures, or -1 for a flat colour
};

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Rgb> colors;  // one per position: the surface colour there
  std::vector<Uv> uvs;      // one per position, or empty when nothing is textured
  std::vector<Face> faces;
  std::vector<Image> textures;
  // Colours are in linear light (glTF) rather than sRGB.
  bool linearColors = false;
  // Textured faces take the texel times the vertex colours (glTF's base
  // colour factor and COLOR_0), not the texel alone.
  bool tintTextures = false;
};

// What an importer passed over, by reason.
struct DropCounts {
  int64_t points = 0;      // primitives of one corner
  int64_t lines = 0;       // primitives of two corners
  int64_t nonFinite = 0;   // faces with a corner at an infinite or NaN position
  int64_t badIndices = 0;  // faces naming a vertex the mesh does not have
  int64_t degenerate = 0;  // faces of zero area
  int64_t Total() const { return points + lines + nonFinite + badIndices + degenerate; }
};

}  // namespace model
