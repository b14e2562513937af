// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/entry.h"
#include "scene/lattice.h"
#include "scene/mesh.h"

// The loader's look-ups in constant time: a triangle's corners and texture by
// number in the current mesh, an owner by name in the current lattice. Each
// returns exactly the node that walking the list from its head returns
// (Applicant::Find, Frame::Find), duplicates included, so a scene loads to
// the same model as with the walk; a mesh of a million vertices then loads in
// time linear in its size instead of quadratic.
//
// The indexes follow the lists rather than being told of each addition: a
// look-up takes in the nodes added since the one before, which the way each
// list grows makes easy to find (see NumberIndexQF and NameIndexQF). They
// hold pointers into the lists and must be cleared before a list they have
// seen can be destroyed; the loader clears them at the start of each load and
// destroys nothing while it reads.

// Nodes of a numbered list by number. A numbered list grows only right after
// its head (MeshQF::Add), so it stands as: the head, then every later node
// newest first. The first node of a number is therefore the head when the
// number is the head's, and otherwise the newest node of that number; the
// nodes added since the last look-up are those between the head and the node
// that stood second then.
template <class T>
class NumberIndexQF {
 public:
  Applicant<T>* Find(Applicant<T>* head, int32_t number) {
    if (head == nullptr) return nullptr;
    TakeIn(head);
    if (head->index == number) return head;
    const auto found = newest_.find(number);
    return found != newest_.end() ? found->second : nullptr;
  }

  void Clear() {
    list_ = nullptr;
    second_ = nullptr;
    newest_.clear();
  }

 private:
  void TakeIn(Applicant<T>* head) {
    if (head != list_) {
      Clear();
      list_ = head;
    }
    fresh_.clear();
    for (Entry<T>* node = head->next; node != second_ && node != nullptr; node = node->next) {
      fresh_.push_back(static_cast<Applicant<T>*>(node));
    }
    // Oldest first, so the newest of a number is the one kept.
    for (auto node = fresh_.rbegin(); node != fresh_.rend(); ++node) newest_[(*node)->index] = *node;
    second_ = head->next;
  }

  Applicant<T>* list_ = nullptr;  // the head of the list indexed
  Entry<T>* second_ = nullptr;    // the node after the head when last taken in
  std::unordered_map<int32_t, Applicant<T>*> newest_;
  std::vector<Applicant<T>*> fresh_;  // kept to reuse its storage
};

// Nodes of a named list by name. A named list grows at its end
// (Frame::AddEntry), so the first node of a name is the oldest; the nodes
// added since the last look-up are those after the one that stood last then.
template <class T>
class NameIndexQF {
 public:
  Frame<T>* Find(Frame<T>* head, const char* name) {
    if (head == nullptr) return nullptr;
    TakeIn(head);
    const auto found = oldest_.find(name);
    return found != oldest_.end() ? found->second : nullptr;
  }

  void Clear() {
    list_ = nullptr;
    last_ = nullptr;
    oldest_.clear();
  }

 private:
  void TakeIn(Frame<T>* head) {
    if (head != list_) {
      Clear();
      list_ = head;
    }
    for (Frame<T>* node = last_ != nullptr ? last_->Next() : head; node != nullptr; node = node->Next()) {
      oldest_.emplace(node->name, node);  // a name already held keeps its older node
      last_ = node;
    }
  }

  Frame<T>* list_ = nullptr;  // the head of the list indexed
  Frame<T>* last_ = nullptr;  // the last node taken in
  std::unordered_map<std::string, Frame<T>*> oldest_;
};

// The three look-ups of the loader. With walk set they walk the lists as the
// model's own Find does: the plain twin, which tests and benchmarks hold the
// indexes to.
class LookupIndexQF {
 public:
  Applicant<VertexQF>* Vertex(MeshQF& mesh, int32_t number) {
    if (walk) return mesh.vertices != nullptr ? mesh.vertices->Find(number) : nullptr;
    return vertices_.Find(mesh.vertices, number);
  }
  Applicant<TextureQF>* Texture(MeshQF& mesh, int32_t number) {
    if (walk) return mesh.textures != nullptr ? mesh.textures->Find(number) : nullptr;
    return textures_.Find(mesh.textures, number);
  }
  MeshQF* Mesh(LatticeQF& lattice, const char* name) {
    if (walk) return lattice.FindMesh(name);
    Frame<MeshQF>* node = meshes_.Find(lattice.meshes, name);
    return node != nullptr ? node->item : nullptr;
  }

  void Clear() {
    vertices_.Clear();
    textures_.Clear();
    meshes_.Clear();
  }

  bool walk = false;

 private:
  NumberIndexQF<VertexQF> vertices_;
  NumberIndexQF<TextureQF> textures_;
  NameIndexQF<MeshQF> meshes_;
};
