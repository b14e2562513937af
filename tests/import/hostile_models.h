// SPDX-License-Identifier: MIT
#pragma once

// Generators of hostile model files, each built here from its bytes: the
// deep (nesting and node chains), the bombs (a zip entry, a binary glTF
// chunk, one picture in many spellings), the quadratic (objects and
// materials by the million) and the cut short.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace hostile {

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Collada with depth nested <node> elements.
inline std::string DeepCollada(int depth) {
  std::string text =
      "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
      "version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"s\">";
  for (int i = 0; i < depth; ++i) text += "<node>";
  for (int i = 0; i < depth; ++i) text += "</node>";
  return text +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene "
         "url=\"#s\"/></scene></COLLADA>";
}

// Collada of one triangle whose position array says it holds no values
// while its accessor reads nine: the library reads past the array.
inline std::string ShortArrayCollada() {
  return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array "
         "id=\"pa\" count=\"0\">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source=\"#pa\" "
         "count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
         "type=\"float\"/><param "
         "name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"v\"><input "
         "semantic=\"POSITION\" source=\"#p\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" "
         "source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>"
         "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><instance_geometry "
         "url=\"#g\"/></node></visual_scene></library_visual_scenes><scene><instance_visual_scene "
         "url=\"#s\"/></scene></COLLADA>";
}

// glTF whose one member is depth nested arrays.
inline std::string DeepJson(int depth) {
  return "{\"asset\":{\"version\":\"2.0\"},\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// glTF of a chain of nodes, each the only child of the one before.
inline std::string NodeChain(int length) {
  std::string text = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[";
  for (int i = 0; i + 1 < length; ++i) text += "{\"children\":[" + std::to_string(i + 1) + "]},";
  return text + "{}]}";
}

// Raw deflate of zero bytes in one fixed-Huffman block: a literal 0, then
// matches of 258 at distance 1, then the end of the block. Each match is the
// same 13 bits, so from its third byte on the stream repeats every 13 bytes
// (104 bits, eight matches); only the bytes at its ends are made bit by bit.
// *inflated gets what it inflates to, at least size - 257.
inline std::string ZeroDeflate(uint64_t size, uint64_t* inflated) {
  // Stream order: BFINAL 1, BTYPE 01 (low bit first), the literal 0's code
  // 00110000; a match: length code 285 (11000101), distance code 0 (00000).
  static constexpr int kHead[11] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  static constexpr int kMatch[13] = {1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
  const uint64_t matches = (size - 1) / 258;
  const uint64_t matchEnd = 11 + 13 * matches;
  const uint64_t bits = matchEnd + 7;  // the end of block is seven 0 bits
  const auto bit = [&](uint64_t p) { return p < 11 ? kHead[p] : p < matchEnd ? kMatch[(p - 11) % 13] : 0; };
  const auto byteAt = [&](uint64_t i) {
    int b = 0;
    for (int k = 0; k < 8; ++k) b |= (8 * i + k < bits ? bit(8 * i + k) : 0) << k;
    return static_cast<char>(b);
  };
  char period[13];
  for (int k = 0; k < 13; ++k) period[k] = byteAt(2 + k);
  std::string out((bits + 7) / 8, '\0');
  for (uint64_t i = 0; i < out.size(); ++i)
    out[i] = i >= 2 && 8 * i + 8 <= matchEnd ? period[(i - 2) % 13] : byteAt(i);
  *inflated = 1 + matches * 258;
  return out;
}

// A zip archive of one deflated entry of inflated zero bytes, honest about
// its size in both headers.
inline std::string ZipBomb(const std::string& name, uint64_t inflated) {
  uint64_t size = 0;
  const std::string data = ZeroDeflate(inflated, &size);
  const auto le = [](uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  // The CRC of size zero bytes, a megabyte at a time.
  const std::string zeros(1 << 20, '\0');
  uLong crc = crc32(0, nullptr, 0);
  for (uint64_t left = size; left > 0;) {
    const uint64_t n = std::min<uint64_t>(left, zeros.size());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(n));
    left -= n;
  }
  const std::string common = le(20, 2) + le(0, 2) + le(8, 2) + le(0, 2) + le(0, 2) + le(crc, 4) +
                             le(data.size(), 4) + le(size, 4) + le(name.size(), 2) + le(0, 2);
  const std::string local = le(0x04034b50, 4) + common + name;
  const std::string central =
      le(0x02014b50, 4) + le(20, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(0, 4) + name;
  const std::string end = le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(1, 2) + le(1, 2) +
                          le(central.size(), 4) + le(local.size() + data.size(), 4) + le(0, 2);
  return local + data + central + end;
}

// A binary glTF of one triangle whose binary chunk declares chunkLength
// bytes.
inline std::string Glb(uint32_t chunkLength) {
  std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
      "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"accessors\":[{\"bufferView\":0,"
      "\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"max\":[1,1,0],\"min\":[0,0,0]}],"
      "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"buffers\":[{\"byteLength\":36}]}";
  while (json.size() % 4 != 0) json += ' ';
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::string bin(reinterpret_cast<const char*>(corners), sizeof corners);
  const auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const std::string chunks =
      word(json.size()) + word(0x4E4F534A) + json + word(chunkLength) + word(0x004E4942) + bin;
  return "glTF" + word(2) + word(12 + chunks.size()) + chunks;
}

// An OBJ of count one-triangle objects, each named.
inline std::string ObjObjects(int count) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * 64);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += "o o" + n + "\nv " + n + " 0 0\nv " + n + " 1 0\nv " + n + " 0 1\nf -3 -2 -1\n";
  }
  return text;
}

// An OBJ of one triangle for each of count materials, none defined.
inline std::string ObjMaterials(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text +=
        "usemtl m" + std::to_string(i) + "\nv " + std::to_string(i) + " 0 0\nv 0 1 0\nv 0 0 1\nf -3 -2 -1\n";
  }
  return text;
}

// A PNG of side x side grey pixels, its rows deflated as they are made.
inline std::string GreyPng(uint32_t side) {
  const auto be = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    return s;
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    return be(static_cast<uint32_t>(data.size())) + type + data + be(static_cast<uint32_t>(crc));
  };
  z_stream z{};
  deflateInit(&z, 9);
  std::string row(1 + side * 3, '\x80');
  row[0] = 0;
  std::string idat;
  std::vector<unsigned char> out(1 << 16);
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const std::string header = be(side) + be(side) + std::string("\x08\x02\x00\x00\x00", 5);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

// An OBJ quad textured by each name of the MTL, one material a name.
inline std::string TexturedObj(const std::string& mtl, int materials) {
  std::string text = "mtllib " + mtl + "\nvt 0 0\nvt 1 0\nvt 1 1\n";
  for (int i = 0; i < materials; ++i) {
    const std::string x = std::to_string(i);
    text += "v " + x + " 0 0\nv " + x + ".9 0 0\nv " + x + ".9 1 0\nusemtl m" + x + "\nf -3/1 -2/2 -1/3\n";
  }
  return text;
}

inline std::string Mtl(const std::vector<std::string>& textures) {
  std::string text;
  for (size_t i = 0; i < textures.size(); ++i)
    text += "newmtl m" + std::to_string(i) + "\nKd 1 1 1\nmap_Kd " + textures[i] + "\n";
  return text;
}

}  // namespace hostile
