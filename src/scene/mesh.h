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
  void AddTriangle(TriangleQF* triangle, int32_t number) { Add(triangles, triangle, number); }
  void AddTexture(TextureQF* texture, int32_t number) { Add(textures, texture, number); }

  void ClearVertices() { Clear(vertices); }
  void ClearTriangles() { Clear(triangles); }
  void ClearTextures() { Clear(textures); }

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
