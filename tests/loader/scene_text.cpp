// SPDX-License-Identifier: MIT
#include "scene_text.h"

#include <cstdio>
#include <sstream>

#include "scene/lattice.h"
#include "scene/mesh.h"

// Turns a loaded scene into text by walking its linked lists without changing them. SceneText goes
// from the registry to lattices, meshes and their vertices, textures and triangles, while the
// helpers append a pose or a texture, or find the number or name behind a pointer. A corner,
// texture or owner missing from the list searched prints as a question mark. Names pass through
// this function, so a line feed or other control byte in a name cannot split an output line.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

// One component off its default prints all three, as in "origin 0,0,-100". The origin is
// dereferenced unchecked, so a node must have one.
void Pose(std::ostream& out, const MorphQF& node) {
  const VertexQF& o = *node.origin;
  if (o.mx != 0 || o.my != 0 || o.mz != 0) out << " origin " << o.mx << ',' << o.my << ',' << o.mz;
  if (node.angleX != 0 || node.angleY != 0 || node.angleZ != 0)
    out << " angles " << node.angleX << ',' << node.angleY << ',' << node.angleZ;
  if (node.scaleX != 1.0f || node.scaleY != 1.0f || node.scaleZ != 1.0f)
    out << " scales " << node.scaleX << ',' << node.scaleY << ',' << node.scaleZ;
}

// Compares addresses, not numbers: the number sits in the list node, and several nodes may share
// one. Returns null when the item is not in this list.
template <class T>
const Applicant<T>* NodeOf(const Applicant<T>* head, const T* item) {
  for (const Applicant<T>* node = head; node != nullptr; node = node->Next()) {
    if (node->item == item) return node;
  }
  return nullptr;
}

// Searches only the given lattice's meshes. SceneText calls it after ruling out the lattice itself
// as the owner.
const char* OwnerName(const LatticeQF& lattice, const MeshQF& mesh) {
  for (const Frame<MeshQF>* node = lattice.meshes; node != nullptr; node = node->Next()) {
    if (node->item == mesh.owner) return node->name;
  }
  return "?";
}

void Texture(std::ostream& out, int32_t index, const TextureQF& t) {
  out << "  texture " << index << " mode " << t.mode << " color " << static_cast<int>(t.color) << " size "
      << t.width << 'x' << t.height;
  if (t.pointCount > 0) {
    out << " points";
    for (int i = 0; i < t.pointCount; ++i) out << ' ' << t.points[i]->sx << ',' << t.points[i]->sy;
  }
  // A null buffer prints no texel part at all, which differs from a buffer whose texels are all 0.
  if (t.pixels != nullptr) {
    out << " texels " << t.pixelCount << ':';
    // Up to 8 texels are listed one by one; a 64x64 texture has 4096 and is reduced to its sum,
    // which does not show their order.
    if (t.pixelCount <= 8) {
      for (int32_t i = 0; i < t.pixelCount; ++i) out << ' ' << static_cast<int>(t.pixels[i]);
    } else {
      int64_t sum = 0;
      for (int32_t i = 0; i < t.pixelCount; ++i) sum += t.pixels[i];
      out << " sum " << sum;
    }
  }
  out << '\n';
}

}  // namespace

std::string SceneText(const FileQF& scene) {
  std::ostringstream out;
  int registered = 0;
  // Counts the registry's own chain, apart from the triangles listed under each mesh below.
  for (const Entry<TriangleQF>* node = scene.triangles; node != nullptr; node = node->next) ++registered;
  out << "registry";
  Pose(out, scene);
  out << " triangles " << registered << '\n';
  for (const Frame<LatticeQF>* ln = scene.lattices; ln != nullptr; ln = ln->Next()) {
    const LatticeQF& lattice = *ln->item;
    out << "lattice \"" << Escaped(ln->name) << '"';
    Pose(out, lattice);
    out << '\n';
    for (const Frame<MeshQF>* mn = lattice.meshes; mn != nullptr; mn = mn->Next()) {
      const MeshQF& mesh = *mn->item;
      out << " mesh \"" << Escaped(mn->name) << '"';
      if (mesh.owner != &lattice) out << " owner \"" << Escaped(OwnerName(lattice, mesh)) << '"';
      Pose(out, mesh);
      out << '\n';
      for (const Applicant<VertexQF>* v = mesh.vertices; v != nullptr; v = v->Next()) {
        out << "  vertex " << v->index << ' ' << v->item->mx << ',' << v->item->my << ',' << v->item->mz
            << '\n';
      }
      for (const Applicant<TextureQF>* t = mesh.textures; t != nullptr; t = t->Next())
        Texture(out, t->index, *t->item);
      for (const Applicant<TriangleQF>* t = mesh.triangles; t != nullptr; t = t->Next()) {
        const TriangleQF& triangle = *t->item;
        out << "  triangle " << t->index << " corners";
        for (int i = 0; i < triangle.vertexCount; ++i) {
          // The cast gives both arguments the same item type, without which the template's T could
          // not be deduced.
          const Applicant<VertexQF>* corner =
              NodeOf(mesh.vertices, static_cast<const VertexQF*>(triangle.vertices[i]));
          out << ' ' << (corner != nullptr ? std::to_string(corner->index) : "?");
        }
        const Applicant<TextureQF>* texture =
            NodeOf(mesh.textures, static_cast<const TextureQF*>(triangle.texture));
        // "none" means no texture was set; "?" means one is set that this mesh's list does not
        // hold.
        out << " texture "
            << (triangle.texture == nullptr ? "none"
                : texture != nullptr        ? std::to_string(texture->index)
                                            : "?")
            << '\n';
      }
    }
  }
  return out.str();
}
