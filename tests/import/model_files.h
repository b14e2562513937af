// SPDX-License-Identifier: MIT
#pragma once

// Small model files written by the tests themselves: each format's bytes
// built here, so every fixture says what it holds.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "platform/png/png_writer.h"

namespace fixtures {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A PNG of w x h pixels, 0xAARRGGBB each, from a function of the pixel.
template <class Pixel>
std::string Png(int w, int h, Pixel pixel) {
  BBitmap bitmap(BRect(0, 0, w - 1, h - 1), B_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(bitmap.Bits()) + y * bitmap.BytesPerRow());
    for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
  }
  std::vector<unsigned char> bytes;
  std::string error;
  EncodePng(bitmap, &bytes, &error);
  return std::string(bytes.begin(), bytes.end());
}

// An uncompressed 24-bit TGA of w x h pixels of one colour (0xRRGGBB),
// rows from the top.
inline std::string Tga(int w, int h, uint32_t rgb) {
  std::string bytes(18, '\0');
  bytes[2] = 2;  // true colour, uncompressed
  bytes[12] = static_cast<char>(w & 0xff), bytes[13] = static_cast<char>(w >> 8);
  bytes[14] = static_cast<char>(h & 0xff), bytes[15] = static_cast<char>(h >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;  // the first row is the top one
  for (int i = 0; i < w * h; ++i) {
    bytes += static_cast<char>(rgb & 0xff);
    bytes += static_cast<char>((rgb >> 8) & 0xff);
    bytes += static_cast<char>((rgb >> 16) & 0xff);
  }
  return bytes;
}

// A 24-bit BMP of w x h pixels of one colour, rows from the bottom, each
// padded to four bytes.
inline std::string Bmp(int w, int h, uint32_t rgb) {
  const int row = (w * 3 + 3) / 4 * 4;
  const auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  std::string bytes = "BM" + le(54 + row * h, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(w, 4) + le(h, 4) +
                      le(1, 2) + le(24, 2) + le(0, 4) + le(row * h, 4) + le(2835, 4) + le(2835, 4) +
                      le(0, 4) + le(0, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bytes += le(rgb & 0xffffff, 3);
    bytes += std::string(row - w * 3, '\0');
  }
  return bytes;
}

// Left half red, right half blue: which half shows says which way u runs.
inline std::string RedBluePng() {
  return Png(16, 16, [](int x, int) { return x < 8 ? 0xffff0000u : 0xff0000ffu; });
}

struct Triangle {
  float a[3], b[3], c[3];
};

// The twelve triangles of the box from lo to hi, wound outward.
inline std::vector<Triangle> Box(std::array<float, 3> lo, std::array<float, 3> hi) {
  const auto corner = [&](int i, float* p) {
    p[0] = i & 1 ? hi[0] : lo[0];
    p[1] = i & 2 ? hi[1] : lo[1];
    p[2] = i & 4 ? hi[2] : lo[2];
  };
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {1, 3, 7, 5}, {0, 4, 6, 2}};
  std::vector<Triangle> out;
  for (const auto& q : quads) {
    Triangle t{}, u{};
    corner(q[0], t.a), corner(q[1], t.b), corner(q[2], t.c);
    corner(q[0], u.a), corner(q[2], u.b), corner(q[3], u.c);
    out.push_back(t);
    out.push_back(u);
  }
  return out;
}

inline std::string BinaryStl(const std::vector<Triangle>& triangles) {
  std::string bytes(80, ' ');
  const auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const auto count = static_cast<uint32_t>(triangles.size());
  put(&count, 4);
  for (const Triangle& t : triangles) {
    const float normal[3] = {0, 0, 0};
    put(normal, 12), put(t.a, 12), put(t.b, 12), put(t.c, 12);
    const uint16_t attributes = 0;
    put(&attributes, 2);
  }
  return bytes;
}

// A cube of side 2 about the origin with red vertices, as PLY: its eight
// vertices with colours and its six quads.
inline std::string PlyCube(bool binary) {
  std::string text = std::string("ply\nformat ") + (binary ? "binary_little_endian" : "ascii") +
                     " 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                     "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                     "element face 6\nproperty list uchar int vertex_indices\nend_header\n";
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {1, 3, 7, 5}, {0, 4, 6, 2}};
  for (int i = 0; i < 8; ++i) {
    const float p[3] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
    const unsigned char rgb[3] = {255, 0, 0};
    if (binary) {
      text.append(reinterpret_cast<const char*>(p), 12);
      text.append(reinterpret_cast<const char*>(rgb), 3);
    } else {
      text += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " 255 0 0\n";
    }
  }
  for (const auto& q : quads) {
    if (binary) {
      text += static_cast<char>(4);
      for (const int v : q) text.append(reinterpret_cast<const char*>(&v), 4);
    } else {
      text += "4 " + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " +
              std::to_string(q[3]) + "\n";
    }
  }
  return text;
}

inline std::string Base64(const std::string& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// A glTF 2 quad of side 2 facing +z, its node scaled by (1, 3, 1) so that it
// stands three times as tall as wide, with an embedded PNG as its base
// colour texture (u across, v = 0 at the image's top).
// Without a PNG, the quad has the base colour factor (linear light) alone.
inline std::string GltfQuad(const std::string& png, float baseColor = 1) {
  const float positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  std::string buffer(reinterpret_cast<const char*>(positions), 48);
  buffer.append(reinterpret_cast<const char*>(uvs), 32);
  buffer.append(reinterpret_cast<const char*>(indices), 12);
  const std::string factor = std::to_string(baseColor);
  const std::string material = png.empty() ? R"({"pbrMetallicRoughness":{"baseColorFactor":[)" + factor +
                                                 "," + factor + "," + factor + ",1]}}"
                                           : R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}})";
  const std::string images =
      png.empty()
          ? std::string()
          : R"("textures":[{"source":0}],"images":[{"uri":"data:image/png;base64,)" + Base64(png) + R"("}],)";
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
         R"("nodes":[{"mesh":0,"scale":[1,3,1],"translation":[5,0,0]}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)"
         R"("materials":[)" +
         material + "]," + images +
         R"("buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)" + Base64(buffer) +
         R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":32},)"
         R"({"buffer":0,"byteOffset":80,"byteLength":12}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[-1,-1,0],"max":[1,1,0]},)"
         R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},)"
         R"({"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})";
}

// An OBJ quad of side 2 facing +z (toward the viewer), textured through its
// MTL with texture.png.
inline std::string ObjQuad() {
  return "mtllib quad.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
         "usemtl skin\nf 1/1 2/2 3/3 4/4\n";
}
inline std::string ObjQuadMtl() {
  return "newmtl skin\nKd 1 1 1\nmap_Kd texture.png\n";
}

}  // namespace fixtures

namespace fixtures {

// A binary glTF (GLB) torus of 2 x n x n triangles with texture coordinates
// and the PNG embedded in its buffer as the base colour texture.
inline std::string GlbTorus(int n, const std::string& png) {
  std::string bin;
  const auto put = [&](const void* p, size_t size) { bin.append(static_cast<const char*>(p), size); };
  const int side = n + 1;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const double a = 2 * 3.14159265358979 * i / n, b = 2 * 3.14159265358979 * j / n;
      const float p[3] = {static_cast<float>((3 + std::cos(b)) * std::cos(a)),
                          static_cast<float>(std::sin(b)),
                          static_cast<float>((3 + std::cos(b)) * std::sin(a))};
      put(p, 12);
    }
  }
  const size_t uvOffset = bin.size();
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const float uv[2] = {static_cast<float>(i) / n, static_cast<float>(j) / n};
      put(uv, 8);
    }
  }
  const size_t indexOffset = bin.size();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const uint32_t v = i * side + j;
      const uint32_t t[6] = {v, v + 1, v + side, v + 1, v + side + 1, v + side};
      put(t, 24);
    }
  }
  const size_t imageOffset = bin.size();
  bin += png;
  while (bin.size() % 4 != 0) bin += '\0';
  const auto count = std::to_string(side * side);
  std::string json =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)"
      R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      R"("textures":[{"source":0}],"images":[{"bufferView":3,"mimeType":"image/png"}],)"
      R"("buffers":[{"byteLength":)" +
      std::to_string(bin.size()) + R"(}],"bufferViews":[)" + R"({"buffer":0,"byteOffset":0,"byteLength":)" +
      std::to_string(uvOffset) + R"(},{"buffer":0,"byteOffset":)" + std::to_string(uvOffset) +
      R"(,"byteLength":)" + std::to_string(indexOffset - uvOffset) + R"(},{"buffer":0,"byteOffset":)" +
      std::to_string(indexOffset) + R"(,"byteLength":)" + std::to_string(imageOffset - indexOffset) +
      R"(},{"buffer":0,"byteOffset":)" + std::to_string(imageOffset) + R"(,"byteLength":)" +
      std::to_string(png.size()) + R"(}],"accessors":[)" +
      R"({"bufferView":0,"componentType":5126,"count":)" + count +
      R"(,"type":"VEC3","min":[-4,-1,-4],"max":[4,1,4]},)" +
      R"({"bufferView":1,"componentType":5126,"count":)" + count + R"(,"type":"VEC2"},)" +
      R"({"bufferView":2,"componentType":5125,"count":)" + std::to_string(6 * n * n) +
      R"(,"type":"SCALAR"}]})";
  while (json.size() % 4 != 0) json += ' ';
  std::string glb = "glTF";
  const auto word = [&](uint32_t w) { glb.append(reinterpret_cast<const char*>(&w), 4); };
  word(2);
  word(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  word(static_cast<uint32_t>(json.size()));
  word(0x4E4F534A);  // JSON
  glb += json;
  word(static_cast<uint32_t>(bin.size()));
  word(0x004E4942);  // BIN
  glb += bin;
  return glb;
}

// A pattern of stripes and gradients, to give the texture work to do.
inline std::string PatternPng(int side) {
  return Png(side, side, [side](int x, int y) {
    const uint32_t r = static_cast<uint32_t>(x * 255 / side), g = static_cast<uint32_t>(y * 255 / side);
    const uint32_t b = ((x / 16 + y / 16) % 2) * 200;
    return 0xff000000u | r << 16 | g << 8 | b;
  });
}

}  // namespace fixtures
