// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "scene/entry.h"
#include "scene/morph.h"
#include "scene/texture.h"
#include "scene/triangle.h"
#include "scene/vertex.h"

// A transform node that owns numbered lists of vertices, triangles and
// textures; its Morph transforms all its vertices.
class MeshQF : public MorphQF {
 public:
  MeshQF() = default;
  ~MeshQF() override;

  void Morph() override;

  // Each adds the object under its number, right after the list's head; the
  // mesh takes ownership.
  void AddVertex(VertexQF* vertex, int32_t number) { Add(vertices, vertex, number); }
  void AddTriangle(TriangleQF* triangle, int32_t number) {
    covered.known = false;
    Add(triangles, triangle, number);
  }
  void AddTexture(TextureQF* texture, int32_t number) { Add(textures, texture, number); }

  void ClearVertices() { Clear(vertices); }
  void ClearTriangles() {
    covered.known = false;
    Clear(triangles);
  }
  void ClearTextures() { Clear(textures); }

  // The screen rectangle this mesh's clip polygons cover (the least and
  // greatest x and y of every clip vertex below clipCount), as the renderer
  // found it while it made them in its last frame, so that
  // LatticeQF::Bounds need not read every polygon again. Known only while
  // the polygons stay as that frame left them: the renderer forgets it
  // before it changes one, as does any change of the mesh's triangles.
  struct CoveredQF {
    bool known = false;
    bool any = false;  // some polygon has a vertex
    Coord left = 0, top = 0, right = 0, bottom = 0;
  };
  CoveredQF covered;

  Applicant<VertexQF>* vertices = nullptr;
  Applicant<TriangleQF>* triangles = nullptr;
  Applicant<TextureQF>* textures = nullptr;

 private:
  template <class T>
  static void Add(Applicant<T>*& head, T* object, int32_t number) {
    auto* node = new Applicant<T>(object, number);
    if (head == nullptr) {
      head = node;
    } else {
      head->AddEntry(node);
    }
  }

  // Deletes every object and node, from the last node back to the first.
  template <class T>
  static void Clear(Applicant<T>*& head) {
    if (head == nullptr) return;
    Entry<T>* node = head->LastEntry();
    while (node != nullptr) {
      Entry<T>* before = node->prev;
      delete node->item;
      delete static_cast<Applicant<T>*>(node);
      node = before;
    }
    head = nullptr;
  }
};
