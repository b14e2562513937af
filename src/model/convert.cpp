// SPDX-License-Identifier: MIT
#include "model/convert.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "io/interrupt.h"
#include "model/palette.h"
#include "model/placement.h"
#include "model/texels.h"
#include "model/winding.h"

namespace model {

namespace {

int FloorPowerOfTwo(int n) {
  int p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}

// What each source texture becomes.
struct TexturePlan {
  bool mapped = false;
  int width = 0, height = 0;
  Image resampled;
  std::array<int, kShadeLevels> files{};  // per shade, index into Converted::texelFiles, or -1
};

// A face's texture coordinates moved by whole repeats into 0..1, as far as
// they fit there.
std::array<Uv, 3> FaceUvs(const Mesh& mesh, const Face& face) {
  std::array<Uv, 3> uv{};
  for (int i = 0; i < 3; ++i) uv[i] = mesh.uvs[face.corners[i]];
  float uMin = uv[0].u, vMin = uv[0].v;
  for (const Uv& t : uv) {
    uMin = std::min(uMin, t.u);
    vMin = std::min(vMin, t.v);
  }
  const float du = std::floor(uMin), dv = std::floor(vMin);
  for (Uv& t : uv) {
    t.u = std::clamp(t.u - du, 0.0f, 1.0f);
    t.v = std::clamp(t.v - dv, 0.0f, 1.0f);
  }
  return uv;
}

void Append(std::string& text, const char* format, long a, long b = 0, long c = 0, long d = 0, long e = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b, c, d, e);
  text += line;
}

}  // namespace

std::string ScaleText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool Convert(Mesh mesh, const ConvertOptions& options, Converted* out, std::string* error) {
  *out = Converted{};
  if (mesh.faces.empty()) {
    *error = "nothing to draw: the model has no faces";
    return false;
  }
  MapAxes(mesh, options.up);
  if (options.flip) FlipWinding(mesh);
  if (options.fixWinding) out->reversed = FixWinding(mesh);
  if (options.doubleSided) {
    const size_t count = mesh.faces.size();
    mesh.faces.reserve(count * 2);
    for (size_t f = 0; f < count; ++f) {
      Face back = mesh.faces[f];
      std::swap(back.corners[1], back.corners[2]);
      mesh.faces.push_back(back);
    }
  }

  Placement placement;
  if (!Place(mesh, options.scale, &placement, error)) return false;
  out->unitsPerModelUnit = placement.unitsPerModelUnit;

  // Which textures get texel files: each mapped face loads its own buffer,
  // so the budget is shared by the faces that use a texture.
  const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
  std::vector<int64_t> users(mesh.textures.size(), 0);
  for (const Face& face : mesh.faces) {
    if (hasUvs && face.texture >= 0 && face.texture < static_cast<int32_t>(mesh.textures.size()))
      ++users[face.texture];
  }
  int used = 0;
  for (const int64_t n : users) used += n > 0 ? 1 : 0;
  std::vector<TexturePlan> plans(mesh.textures.size());
  for (size_t t = 0; t < mesh.textures.size(); ++t) {
    const Image& image = mesh.textures[t];
    if (users[t] == 0 || image.width <= 0 || image.height <= 0) continue;
    const int64_t share = options.texelBudget / std::max(used, 1);
    int w = options.textureSide > 0
                ? options.textureSide
                : std::clamp(FloorPowerOfTwo(image.width), kMinTextureSide, kMaxTextureSide);
    int h = options.textureSide > 0
                ? options.textureSide
                : std::clamp(FloorPowerOfTwo(image.height), kMinTextureSide, kMaxTextureSide);
    // A face's buffer holds the rows down to its lowest point: half the
    // texture on average.
    while (users[t] * w * h / 2 > share && std::max(w, h) > kMinTextureSide) (w >= h ? w : h) /= 2;
    if (users[t] * w * h / 2 > share) {
      ++out->texturesBaked;
      continue;
    }
    plans[t].mapped = true;
    plans[t].width = w;
    plans[t].height = h;
    plans[t].resampled = Resample(image, w, h);
    plans[t].files.fill(-1);
    ++out->texturesMapped;
  }
  // Each mapped face's shade, and a texel file for each shade of a texture
  // that a face uses.
  const double ambient = options.light.enabled ? options.light.ambient : 1;
  std::vector<int8_t> faceShade(mesh.faces.size(), kShadeLevels - 1);
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    if (!hasUvs || face.texture < 0 || face.texture >= static_cast<int32_t>(plans.size())) continue;
    TexturePlan& plan = plans[face.texture];
    if (!plan.mapped) continue;
    const double shade = Shade(FaceNormal(mesh, face), options.light);
    const int level =
        ambient >= 1 ? kShadeLevels - 1
                     : static_cast<int>(std::lround((shade - ambient) / (1 - ambient) * (kShadeLevels - 1)));
    faceShade[f] = static_cast<int8_t>(std::clamp(level, 0, kShadeLevels - 1));
    int& file = plan.files[faceShade[f]];
    if (file >= 0) continue;
    TexelFile texels;
    texels.name = options.texelStem + "-" + std::to_string(out->texelFiles.size() + 1) + ".raw";
    if (texels.name.size() > kMaxPrefixName) {
      *error = "the texel file name " + texels.name + " is longer than the " +
               std::to_string(kMaxPrefixName) + " characters a scene file can name: choose a shorter -o";
      return false;
    }
    texels.width = plan.width;
    texels.height = plan.height;
    const auto lit = static_cast<float>(ambient + (1 - ambient) * faceShade[f] / (kShadeLevels - 1));
    texels.texels = ToPalette(lit >= 1 ? plan.resampled : Shaded(plan.resampled, lit), options.dither);
    file = static_cast<int>(out->texelFiles.size());
    out->texelFiles.push_back(std::move(texels));
  }

  // Each face's colour: its corners', lit; a texture that gets no texel file
  // gives the colour at the face's middle.
  std::vector<Rgb> colors = FaceColors(mesh, options.light);
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    if (!hasUvs || face.texture < 0 || face.texture >= static_cast<int32_t>(plans.size())) continue;
    if (plans[face.texture].mapped || mesh.textures[face.texture].width <= 0) continue;
    Uv middle;
    for (const uint32_t c : face.corners) {
      middle.u += mesh.uvs[c].u / 3;
      middle.v += mesh.uvs[c].v / 3;
    }
    Rgb texel = Sample(mesh.textures[face.texture], middle);
    const auto shade = static_cast<float>(Shade(FaceNormal(mesh, face), options.light));
    Rgb tint{1, 1, 1};
    if (mesh.tintTextures) {
      tint = Rgb{0, 0, 0};
      for (const uint32_t c : face.corners) {
        const Rgb v = mesh.colors[c];
        tint.r += (mesh.linearColors ? v.r : SrgbToLinear(v.r)) / 3;
        tint.g += (mesh.linearColors ? v.g : SrgbToLinear(v.g)) / 3;
        tint.b += (mesh.linearColors ? v.b : SrgbToLinear(v.b)) / 3;
      }
    }
    colors[f] = Rgb{LinearToSrgb(std::min(1.0f, SrgbToLinear(texel.r) * tint.r * shade)),
                    LinearToSrgb(std::min(1.0f, SrgbToLinear(texel.g) * tint.g * shade)),
                    LinearToSrgb(std::min(1.0f, SrgbToLinear(texel.b) * tint.b * shade))};
  }
  std::unordered_map<uint32_t, uint8_t> nearest;
  std::vector<uint8_t> indices(mesh.faces.size());
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    // Colours that round to the same bytes share a palette index.
    const Rgb c = colors[f];
    const auto byte = [](float v) {
      return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    const uint32_t key = byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    auto found = nearest.find(key);
    if (found == nearest.end()) found = nearest.emplace(key, NearestIndex(c)).first;
    indices[f] = found->second;
  }

  // Faces of zero area once placed never draw: left out, and counted.
  const auto collapsed = [&](const Face& face) {
    const auto& a = placement.positions[face.corners[0]];
    const auto& b = placement.positions[face.corners[1]];
    const auto& c = placement.positions[face.corners[2]];
    const int64_t ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const int64_t vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
  };

  std::bitset<256> colorsUsed;
  for (const TexelFile& file : out->texelFiles) {
    for (const uint8_t t : file.texels) colorsUsed.set(t);
  }

  std::string& text = out->scene;
  // Streamed, the text is handed on a mesh at a time.
  const auto flush = [&] {
    if (!options.sink || text.empty()) return true;
    const bool ok = options.sink(text);
    text.clear();
    return ok;
  };
  if (!options.sink) text.reserve(mesh.faces.size() * 64 + mesh.positions.size() * 32);
  text += "Lattice: ";
  text += kLatticeName;
  text += '\n';
  // The meshes, each up to kMeshVertices vertices.
  std::vector<int32_t> local(mesh.positions.size(), 0);
  std::vector<uint32_t> meshVertices;
  std::unordered_map<int, int> meshColors;  // palette index -> texture index
  std::string meshText;
  bool sinkOk = true;
  int meshTextures = 0;
  int64_t meshTriangles = 0;
  const auto finishMesh = [&] {
    if (meshTriangles == 0) return;
    ++out->meshes;
    Append(text, "Mesh: Piece %ld\n", out->meshes);
    for (size_t i = 0; i < meshVertices.size(); ++i) {
      const auto& p = placement.positions[meshVertices[i]];
      Append(text, "Vertex: %ld %ld %ld %ld\n", static_cast<long>(i + 1), p[0], p[1], p[2]);
    }
    text += meshText;
    text +=
        "Scale: " + ScaleText(kMeshScale) + " " + ScaleText(kMeshScale) + " " + ScaleText(kMeshScale) + "\n";
    text += "End: Mesh\n";
    sinkOk = sinkOk && flush();
    for (const uint32_t v : meshVertices) local[v] = 0;
    meshVertices.clear();
    meshColors.clear();
    meshText.clear();
    meshTextures = 0;
    meshTriangles = 0;
  };
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    if (f % 4096 == 0 && io::InterruptRequested()) {
      *error = "interrupted";
      return false;
    }
    const Face& face = mesh.faces[f];
    if (collapsed(face)) {
      ++out->collapsed;
      continue;
    }
    int fresh = 0;
    for (const uint32_t c : face.corners) fresh += local[c] == 0 ? 1 : 0;
    if (static_cast<int>(meshVertices.size()) + fresh > kMeshVertices || meshTextures + 1 > kMeshTextures) {
      finishMesh();
    }
    std::array<long, 3> corner{};
    for (int i = 0; i < 3; ++i) {
      const uint32_t c = face.corners[i];
      if (local[c] == 0) {
        meshVertices.push_back(c);
        local[c] = static_cast<int32_t>(meshVertices.size());
      }
      corner[i] = local[c];
    }
    const bool mapped = hasUvs && face.texture >= 0 && face.texture < static_cast<int32_t>(plans.size()) &&
                        plans[face.texture].mapped;
    int texture = 0;
    if (mapped) {
      const TexturePlan& plan = plans[face.texture];
      const std::array<Uv, 3> uv = FaceUvs(mesh, face);
      std::array<long, 3> tu{}, tv{};
      long rows = 1;
      for (int i = 0; i < 3; ++i) {
        tu[i] = std::lround(uv[i].u * static_cast<float>(plan.width - 1));
        tv[i] = std::lround(uv[i].v * static_cast<float>(plan.height - 1));
        rows = std::max(rows, tv[i] + 1);
      }
      texture = ++meshTextures;
      Append(meshText, "Texture: %ld\nMode: kTexture\nWidth: %ld\nHeight: %ld\n", texture, plan.width, rows);
      for (int i = 0; i < 3; ++i) Append(meshText, "Point: %ld %ld\n", tu[i], tv[i]);
      meshText += "Prefix: " + out->texelFiles[plan.files[faceShade[f]]].name + "\nEnd: Texture\n";
    } else {
      const uint8_t color = indices[f];
      colorsUsed.set(color);
      auto found = meshColors.find(color);
      if (found == meshColors.end()) {
        found = meshColors.emplace(color, ++meshTextures).first;
        Append(meshText, "Texture: %ld\nMode: kPolygon\nColor: %ld\nEnd: Texture\n", found->second, color);
      }
      texture = found->second;
    }
    ++meshTriangles;
    ++out->triangles;
    Append(meshText, "Triangle: %ld %ld %ld %ld %ld\n", static_cast<long>(meshTriangles), corner[0],
           corner[1], corner[2], texture);
  }
  finishMesh();
  if (out->triangles == 0) {
    *error = "nothing to draw: every face collapses to a point or a line at this scale";
    return false;
  }
  const auto& o = placement.latticeOrigin;
  Append(text, "Origin: %ld %ld %ld\n", o[0], o[1], o[2]);
  text += "End: Lattice\n";
  if (!(sinkOk && flush())) {
    *error = "cannot write the scene";
    return false;
  }
  out->colorsUsed = static_cast<int>(colorsUsed.count());
  return true;
}

}  // namespace model
