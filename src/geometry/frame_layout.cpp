// SPDX-License-Identifier: MIT
#include "geometry/frame_layout.h"

#include <algorithm>
#include <functional>

namespace geometry {

bool FrameLayoutQF::Matches(const DataQF& scene) const {
  if (!built_) return false;
  size_t l = 0;
  for (const Frame<LatticeQF>* node = scene.lattices; node != nullptr; node = node->Next(), ++l) {
    if (l == lattices.size() || lattices[l].lattice != node->item) return false;
    uint32_t m = lattices[l].firstMesh;
    for (const Frame<MeshQF>* mesh = node->item->meshes; mesh != nullptr; mesh = mesh->Next(), ++m) {
      if (m == lattices[l].endMesh || meshes[m].mesh != mesh->item) return false;
      const Applicant<TriangleQF>* head = meshes[m].first < meshes[m].end ? nodes[meshes[m].first] : nullptr;
      if (mesh->item->triangles != head) return false;
      const Applicant<VertexQF>* first =
          meshes[m].firstVertex < meshes[m].endVertex ? vertexNodes[meshes[m].firstVertex] : nullptr;
      if (mesh->item->vertices != first) return false;
    }
    if (m != lattices[l].endMesh) return false;
  }
  if (l != lattices.size()) return false;
  return scene.triangles == (registry.empty() ? nullptr : registry.front());
}

bool FrameLayoutQF::ReadLists(DataQF& scene) {
  lattices.clear();
  meshes.clear();
  nodes.clear();
  triangles.clear();
  registry.clear();
  vertexNodes.clear();
  vertices.clear();
  for (Frame<LatticeQF>* l = scene.lattices; l != nullptr; l = l->Next()) {
    const auto firstMesh = static_cast<uint32_t>(meshes.size());
    for (Frame<MeshQF>* m = l->item->meshes; m != nullptr; m = m->Next()) {
      const auto first = static_cast<uint32_t>(triangles.size());
      for (Applicant<TriangleQF>* t = m->item->triangles; t != nullptr; t = t->Next()) {
        nodes.push_back(t);
        triangles.push_back(t->item);
      }
      const auto firstVertex = static_cast<uint32_t>(vertices.size());
      for (Applicant<VertexQF>* v = m->item->vertices; v != nullptr; v = v->Next()) {
        vertexNodes.push_back(v);
        vertices.push_back(v->item);
      }
      const auto endVertex = static_cast<uint32_t>(vertices.size());
      meshes.push_back(MeshSpan{m->item, first, static_cast<uint32_t>(triangles.size()), firstVertex,
                                endVertex, MeshSpan::Distinct::kUnknown});
    }
    lattices.push_back(LatticeSpan{l->item, firstMesh, static_cast<uint32_t>(meshes.size())});
  }
  for (Entry<TriangleQF>* node = scene.triangles; node != nullptr; node = node->next)
    registry.push_back(node);
  // Walk numbers are 32-bit; a scene past that is drawn by the stages in turn.
  return triangles.size() < UINT32_MAX && vertices.size() < UINT32_MAX;
}

bool FrameLayoutQF::Distinct(uint32_t m) {
  MeshSpan& mesh = meshes[m];
  if (mesh.distinct == MeshSpan::Distinct::kUnknown) {
    sorted_.assign(vertices.begin() + mesh.firstVertex, vertices.begin() + mesh.endVertex);
    std::sort(sorted_.begin(), sorted_.end(), std::less<>());
    const bool once = std::adjacent_find(sorted_.begin(), sorted_.end()) == sorted_.end();
    mesh.distinct = once ? MeshSpan::Distinct::kYes : MeshSpan::Distinct::kNo;
  }
  return mesh.distinct == MeshSpan::Distinct::kYes;
}

// Pairs each registered triangle with its walk number, through the
// triangles' visit fields: each walked triangle takes its walk number (the
// last one, when it is walked twice), and each registered one must hold the
// walk number of that very triangle, not taken by another registration
// before. That pairs the n registrations with n distinct walk numbers, so
// every walk number is taken, which a triangle walked twice would leave
// one of its numbers not; and a triangle not walked holds no walk number
// of its own, whatever its visit field held before.
bool FrameLayoutQF::MatchRegistry() {
  const size_t n = triangles.size();
  if (registry.size() != n) return false;
  for (size_t j = 0; j < n; ++j) triangles[j]->visit = static_cast<uint32_t>(j);
  registered_.assign(n, 0);
  registryOrder.resize(n);
  registryItems.resize(n);
  for (size_t i = 0; i < n; ++i) {
    TriangleQF* t = registry[i]->item;
    const uint32_t j = t->visit;
    if (j >= n || triangles[j] != t || registered_[j] != 0) return false;
    registered_[j] = 1;
    registryOrder[i] = j;
    registryItems[i] = t;
  }
  return true;
}

bool FrameLayoutQF::Build(DataQF& scene) {
  built_ = true;
  regular_ = ReadLists(scene) && MatchRegistry();
  return regular_;
}

bool FrameLayoutQF::WriteOrder(size_t begin, size_t end, const uint32_t* order, const WalkedQF* walked,
                               uint8_t mark, TriangleQF** drawn, BoxQF* drawnBoxes, uint8_t* drawnFlags,
                               Written* written) {
  // What the walk found at the walk number, asked for ahead: it lies
  // anywhere.
  constexpr size_t kAhead = 16;
  const size_t n = registry.size();
  size_t listed = begin;
  for (size_t i = begin; i < end; ++i) {
    if (i + kAhead < end) {
      __builtin_prefetch(&walked[order[i + kAhead]]);
    }
    Entry<TriangleQF>* node = registry[i];
    const Entry<TriangleQF>* after = i + 1 < n ? registry[i + 1] : nullptr;
    if (node->item != registryItems[i] || node->next != after) {
      written->written = i - begin;
      written->listed = listed - begin;
      return false;
    }
    const WalkedQF& found = walked[order[i]];
    TriangleQF* t = found.triangle;
    node->item = t;
    registryItems[i] = t;
    const uint8_t flag = found.flags;
    drawn[listed] = t;
    drawnBoxes[listed] = found.box;
    drawnFlags[listed] = flag;
    listed += (flag & mark) != 0 ? 1 : 0;
  }
  written->written = end - begin;
  written->listed = listed - begin;
  return true;
}

void FrameLayoutQF::RestoreOrder(size_t begin, size_t count, const uint32_t* previous) {
  for (size_t i = begin; i < begin + count; ++i) {
    registryItems[i] = triangles[previous[i]];
    registry[i]->item = registryItems[i];
  }
}

}  // namespace geometry
