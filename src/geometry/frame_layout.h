// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/frame_order.h"
#include "scene/data.h"

namespace geometry {

// Where a frame finds the scene's triangles without walking its lists to
// find them: each lattice's meshes, each mesh's triangles in list order
// (with their list nodes) one after the other, lattice after lattice - the
// order of the lattices' walk, whose place a triangle's "walk number" is -
// and the registry's nodes in list order with the walk number of each one's
// triangle.
//
// A frame can use it only when the scene is "regular": every registered
// triangle is reached exactly once by the lattices' walk and every triangle
// the walk reaches is registered once. Then each triangle goes through the
// per-lattice stages once and the screen clip once, so it may go through
// them all at once, lattice by lattice, and the whole-scene stages may work
// on walk numbers. A triangle listed twice, shared by two lattices, left
// out of the registry or registered without a lattice makes a scene that
// is not regular; its frames take the stages in turn.
//
// The lists are the scene's own and anyone may change them between two
// frames. The layout holds what it last saw and a frame checks it as it
// goes: the lattices and meshes before it starts (Matches), each mesh's
// nodes as it reads them (NodeHolds), the registry's as it writes the new
// order into them (WriteOrder). What no longer holds sends the frame back to
// the stages in turn, and the next frame builds the layout again.
class FrameLayoutQF {
 public:
  struct MeshSpan {
    MeshQF* mesh;
    uint32_t first;  // walk numbers of its triangles: first to end - 1
    uint32_t end;
    uint32_t firstVertex;  // its vertices in vertexNodes: firstVertex to endVertex - 1
    uint32_t endVertex;
    // Whether its list holds no vertex twice, so that its vertices may be
    // moved by several threads at once: found by Distinct when first asked.
    enum class Distinct : uint8_t { kUnknown, kYes, kNo } distinct;
  };

  // Whether mesh m's list holds no vertex twice; looked for once.
  bool Distinct(uint32_t m);
  struct LatticeSpan {
    LatticeQF* lattice;
    uint32_t firstMesh;  // its meshes: firstMesh to endMesh - 1 of meshes
    uint32_t endMesh;
  };

  // Whether the scene still has the lattices and meshes of the last Build,
  // in the same order, each mesh the same first triangle node, and the
  // registry the same first node.
  bool Matches(const DataQF& scene) const;

  // Reads the scene's lists and tells whether it is regular. Allocates only
  // when the scene has grown past every scene built before.
  bool Build(DataQF& scene);
  bool Regular() const { return regular_; }
  void Forget() { built_ = false; }
  bool Built() const { return built_; }

  // Whether the node at walk number j of a mesh whose triangles end before
  // end is still the one that was there, with the same triangle, followed by
  // the same node.
  bool NodeHolds(uint32_t j, uint32_t end) const {
    const Applicant<TriangleQF>* node = nodes[j];
    return node->item == triangles[j] && node->next == (j + 1 < end ? nodes[j + 1] : nullptr);
  }

  // The same for the vertex node at k of a mesh whose vertices end before
  // end.
  bool VertexHolds(uint32_t k, uint32_t end) const {
    const Applicant<VertexQF>* node = vertexNodes[k];
    return node->item == vertices[k] && node->next == (k + 1 < end ? vertexNodes[k + 1] : nullptr);
  }

  // Writes the triangles of walk numbers order[begin..end) into the
  // registry's nodes, checking on the way that each node is still the one
  // that held what the last WriteOrder (or Build) wrote there, followed by
  // the same node. On the way it lists, in the new order from drawn[begin]
  // on, the triangles whose walk number's flag has a bit of mark, with
  // their boxes and flags in drawnBoxes and drawnFlags, and returns how many
  // in listed. False when a
  // node is not as it was, after which written tells how many nodes from
  // begin on were written; RestoreOrder puts them back. The registry's head
  // is checked apart (HeadHolds). Stretches that do not overlap may be
  // written at once by several threads.
  struct Written {
    size_t listed = 0;
    size_t written = 0;
  };
  bool HeadHolds(const DataQF& scene) const {
    return scene.triangles == (registry.empty() ? nullptr : registry.front());
  }
  bool WriteOrder(size_t begin, size_t end, const uint32_t* order, const WalkedQF* walked, uint8_t mark,
                  TriangleQF** drawn, BoxQF* drawnBoxes, uint8_t* drawnFlags, Written* written);
  // Puts back what WriteOrder wrote from begin on, the last order being
  // previous.
  void RestoreOrder(size_t begin, size_t count, const uint32_t* previous);

  std::vector<LatticeSpan> lattices;
  std::vector<MeshSpan> meshes;
  // Each mesh's vertex nodes and vertices in list order, mesh after mesh.
  std::vector<Applicant<VertexQF>*> vertexNodes;
  std::vector<VertexQF*> vertices;
  // By walk number.
  std::vector<Applicant<TriangleQF>*> nodes;
  std::vector<TriangleQF*> triangles;
  // The registry's nodes in list order, and the walk number of the triangle
  // each held when the layout was built.
  std::vector<Entry<TriangleQF>*> registry;
  std::vector<uint32_t> registryOrder;
  // What each registry node holds, as the layout found it or the last
  // WriteOrder left it: the check reads this in step with the nodes.
  std::vector<TriangleQF*> registryItems;

  size_t Count() const { return triangles.size(); }

 private:
  bool ReadLists(DataQF& scene);
  bool MatchRegistry();

  std::vector<uint8_t> registered_;  // by walk number, while Build pairs them
  std::vector<VertexQF*> sorted_;    // a mesh's vertices, while Build looks for one listed twice
  bool built_ = false;
  bool regular_ = false;
};

}  // namespace geometry
