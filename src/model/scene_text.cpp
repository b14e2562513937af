// SPDX-License-Identifier: MIT
#include "model/scene_text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "io/interrupt.h"

namespace model {

namespace {

// Writes the placed model out as the text of one lattice. WriteScene takes the faces in order,
// drops those without area and feeds the rest to a MeshText, which gathers vertices, textures and
// triangles until a face no longer fits. Finish then writes that mesh and empties it, and the text
// goes to the sink or stays in out->scene. Vertex and texture numbers restart with each mesh,
// while the totals in Converted and the set of colours used run on over the whole scene.
void Append(std::string& text, const char* format, long a, long b = 0, long c = 0, long d = 0, long e = 0) {
  char line[128];
  // Arguments the format does not use are ignored, so one signature serves up to five numbers.
  // Text past 127 characters would be cut.
  std::snprintf(line, sizeof line, format, a, b, c, d, e);
  text += line;
}

// Faces of zero area once placed never draw.
bool Collapsed(const Placement& placement, const Face& face) {
  const auto& a = placement.positions[face.corners[0]];
  const auto& b = placement.positions[face.corners[1]];
  const auto& c = placement.positions[face.corners[2]];
  // In 64 bits because two 16-bit coordinates can lie 65535 apart, and a product of such
  // differences overflows 32. The face has no area when the cross product is zero: (0,0,0),
  // (1,1,1), (2,2,2) give u = (1,1,1), v = (2,2,2) and three zeros.
  const int64_t ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
  const int64_t vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
  return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
}

// One mesh of the scene as it fills: its vertices, numbered from 1 as they
// first appear, and its textures' text.
class MeshText {
 public:
  MeshText(const SceneParts& parts, Converted* out)
      : parts_(parts), out_(out), local_(parts.mesh.positions.size()) {}

  // Whether the face still fits this mesh.
  bool Fits(const Face& face) const {
    // Errs on the full side: a flat face is counted as needing a new texture even when its colour
    // already has one in this mesh.
    int fresh = 0;
    for (const uint32_t c : face.corners) fresh += local_[c] == 0 ? 1 : 0;
    return static_cast<int>(vertices_.size()) + fresh <= kMeshVertices && textures_ + 1 <= kMeshTextures;
  }

  // The caller checks Fits first; nothing here enforces the limits.
  void Add(size_t f, std::bitset<256>& colorsUsed) {
    const Face& face = parts_.mesh.faces[f];
    std::array<long, 3> corner{};
    for (int i = 0; i < 3; ++i) {
      const uint32_t c = face.corners[i];
      if (local_[c] == 0) {
        vertices_.push_back(c);
        local_[c] = static_cast<int32_t>(vertices_.size());
      }
      corner[i] = local_[c];
    }
    // Comes before the triangle's line, since it may append the texture's own text, which then
    // precedes the triangle that names it.
    const int texture =
        IsMapped(parts_.mesh, parts_.plans, face) ? MappedTexture(f) : FlatTexture(f, colorsUsed);
    ++triangles_;
    ++out_->triangles;
    Append(text_, "Triangle: %ld %ld %ld %ld %ld\n", static_cast<long>(triangles_), corner[0], corner[1],
           corner[2], texture);
  }

  // The mesh's text, and the mesh emptied for the next; nothing (and false)
  // when it has no triangle.
  bool Finish(std::string& scene) {
    if (triangles_ == 0) return false;
    ++out_->meshes;
    Append(scene, "Mesh: Piece %ld\n", out_->meshes);
    for (size_t i = 0; i < vertices_.size(); ++i) {
      const auto& p = parts_.placement.positions[vertices_[i]];
      Append(scene, "Vertex: %ld %ld %ld %ld\n", static_cast<long>(i + 1), p[0], p[1], p[2]);
    }
    // The triangles wait in text_ because the mesh's vertices are known only once its last face is
    // in, yet are written ahead of them.
    scene += text_;
    scene +=
        "Scale: " + ScaleText(kMeshScale) + " " + ScaleText(kMeshScale) + " " + ScaleText(kMeshScale) + "\n";
    scene += "End: Mesh\n";
    // Resets just the entries this mesh set, so the cost follows the mesh and not the whole model.
    for (const uint32_t v : vertices_) local_[v] = 0;
    vertices_.clear();
    colors_.clear();
    text_.clear();
    textures_ = 0;
    triangles_ = 0;
    return true;
  }

 private:
  int MappedTexture(size_t f) {
    const Face& face = parts_.mesh.faces[f];
    const TexturePlan& plan = parts_.plans[face.texture];
    bool clamped = false;
    const std::array<Uv, 3> uv = FaceUvs(parts_.mesh, face, &clamped);
    out_->clampedRepeats += clamped ? 1 : 0;
    std::array<long, 3> tu{}, tv{};
    long rows = 1;
    for (int i = 0; i < 3; ++i) {
      // Scaled by the side less one, so that 1 lands on the last texel: with a width of 64, u =
      // 0.5 gives 31.5, rounded to 32.
      tu[i] = std::lround(uv[i].u * static_cast<float>(plan.width - 1));
      tv[i] = std::lround(uv[i].v * static_cast<float>(plan.height - 1));
      // The height written stops at the lowest row the face touches: with 64 rows, v up to 0.25
      // gives row 16, hence 17 rows.
      rows = std::max(rows, tv[i] + 1);
    }
    const int texture = ++textures_;
    Append(text_, "Texture: %ld\nMode: kTexture\nWidth: %ld\nHeight: %ld\n", texture, plan.width, rows);
    for (int i = 0; i < 3; ++i) Append(text_, "Point: %ld %ld\n", tu[i], tv[i]);
    // Joined directly, as a long name would be cut by Append's buffer.
    text_ += "Prefix: " + out_->texelFiles[plan.files[parts_.faceShades[f]]].name + "\nEnd: Texture\n";
    return texture;
  }

  // Flat faces of one colour share a texture of the mesh.
  int FlatTexture(size_t f, std::bitset<256>& colorsUsed) {
    const uint8_t color = parts_.faceColors[f];
    colorsUsed.set(color);
    auto found = colors_.find(color);
    if (found == colors_.end()) {
      found = colors_.emplace(color, ++textures_).first;
      Append(text_, "Texture: %ld\nMode: kPolygon\nColor: %ld\nEnd: Texture\n", found->second, color);
    }
    return found->second;
  }

  const SceneParts& parts_;
  Converted* out_;
  std::vector<int32_t> local_;  // each vertex's number in this mesh, 0 when not in it
  // The entry at i is the mesh's vertex i + 1, the inverse of local_.
  std::vector<uint32_t> vertices_;
  std::unordered_map<int, int> colors_;  // palette index -> texture number
  std::string text_;
  int textures_ = 0;
  int64_t triangles_ = 0;
};

}  // namespace

bool WriteScene(const SceneParts& parts, const ConvertOptions& options, Converted* out, std::string* error) {
  std::bitset<256> colorsUsed;
  // Colours in the texel files count as used whether or not a drawn face shows them.
  for (const TexelFile& file : out->texelFiles) {
    for (const uint8_t t : file.texels) colorsUsed.set(t);
  }
  std::string& text = out->scene;
  bool sinkOk = true;
  // Streamed, the text is handed on a mesh at a time.
  const auto flush = [&] {
    // Without a sink the text is left to grow in out->scene.
    if (!options.sink || text.empty()) return true;
    const bool ok = options.sink(text);
    text.clear();
    return ok;
  };
  if (!options.sink) text.reserve(parts.mesh.faces.size() * 64 + parts.mesh.positions.size() * 32);
  // Not flushed by itself: it leaves with the first finished mesh, so a scene with nothing to draw
  // sends the sink nothing.
  text += "Lattice: ";
  text += kTurningLatticeName;
  text += '\n';
  MeshText mesh(parts, out);
  for (size_t f = 0; f < parts.mesh.faces.size(); ++f) {
    if (f % 4096 == 0 && io::InterruptRequested()) {
      *error = "interrupted";
      return false;
    }
    const Face& face = parts.mesh.faces[f];
    if (Collapsed(parts.placement, face)) {
      ++out->collapsed;
      continue;
    }
    // The full mesh is written before the face is added, which then starts the next one. Once the
    // sink has refused, the && keeps it from being called again, and the failure is reported after
    // the loop.
    if (!mesh.Fits(face) && mesh.Finish(text)) sinkOk = sinkOk && flush();
    mesh.Add(f, colorsUsed);
  }
  if (mesh.Finish(text)) sinkOk = sinkOk && flush();
  if (out->triangles == 0) {
    *error = "nothing to draw: every face collapses to a point or a line at this scale";
    return false;
  }
  const auto& o = parts.placement.latticeOrigin;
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
