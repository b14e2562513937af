// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "scene/block_pool.h"

// The linked containers of the scene model: doubly linked lists of small heap
// nodes. There is no list object; the owner of a list keeps a pointer to its
// first node (null when empty) and adds, removes and walks nodes itself. A
// node never owns the object it points to.

// The plain node.
template <class T>
struct Entry {
  Entry* prev = nullptr;
  Entry* next = nullptr;
  T* item;

  explicit Entry(T* object) : item(object) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  // The nodes of each kind of list come from a pool of their own, back to
  // back (see BlockPoolQF): a walk over a list reads its nodes and nothing
  // else. The size tells the kind of node, Entry, Applicant or Frame; a node
  // is deleted as the kind it was made (none has a virtual destructor).
  // Only the sized delete: its size names the pool, and a one-argument
  // delete would be the one called.
  static void* operator new(size_t size) {  // NOLINT(cert-dcl54-cpp,misc-new-delete-overloads)
    BlockPoolQF* pool = Pool(size);
    return pool != nullptr ? pool->Take() : ::operator new(size);
  }
  static void operator delete(void* block, size_t size) {
    if (BlockPoolQF* pool = Pool(size)) {
      pool->Give(block);
    } else {
      ::operator delete(block);
    }
  }

  // Unlinks the node from its neighbours. The owner moves its head pointer
  // before it destroys a head node; the object is not touched.
  ~Entry() {
    Entry* before = prev;
    Entry* after = next;
    prev = nullptr;
    next = nullptr;
    if (before != nullptr) before->next = after;
    if (after != nullptr) after->prev = before;
  }

  // The pool of the kind of node of this size; null for a kind of node
  // made elsewhere, which the general heap serves.
  static BlockPoolQF* Pool(size_t size);

  // Inserts node right after this one. Called on the head, the new node
  // becomes second: nodes added in the order 1, 2, 3, 4 stand as 1, 4, 3, 2.
  void AddEntry(Entry* node) {
    node->prev = this;
    node->next = next;
    if (next != nullptr) next->prev = node;
    next = node;
  }

  Entry* LastEntry() {
    Entry* node = this;
    while (node->next != nullptr) node = node->next;
    return node;
  }

  Entry* FirstEntry() {
    Entry* node = this;
    while (node->prev != nullptr) node = node->prev;
    return node;
  }

  // The first node of the whole list (searched from its head, whichever node
  // this is) whose item is the object, or null.
  Entry* Find(const T* object) {
    for (Entry* node = FirstEntry(); node != nullptr; node = node->next) {
      if (node->item == object) return node;
    }
    return nullptr;
  }
};

template <class T>
struct Frame;
template <class T>
struct Applicant;

template <class T>
BlockPoolQF* Entry<T>::Pool(size_t size) {
  if (size == sizeof(Entry<T>)) return &PoolOf<Entry<T>>();
  if (size == sizeof(Applicant<T>)) return &PoolOf<Applicant<T>>();
  if (size == sizeof(Frame<T>)) return &PoolOf<Frame<T>>();
  return nullptr;
}

// A node with a name of at most 79 characters: lattices and meshes.
template <class T>
struct Frame : Entry<T> {
  static constexpr int kNameSize = 80;
  char name[kNameSize];

  Frame(T* object, const char* frameName) : Entry<T>(object) {
    std::strncpy(name, frameName, kNameSize - 1);
    name[kNameSize - 1] = '\0';
  }

  // Appends node after the last node of the list: nodes stand in the order
  // in which they were added.
  void AddEntry(Frame* node) {
    Entry<T>* last = this->LastEntry();
    last->next = node;
    node->prev = last;
  }

  // The first node of the list whose name equals the given one exactly.
  Frame* Find(const char* wanted) {
    for (Entry<T>* node = this->FirstEntry(); node != nullptr; node = node->next) {
      Frame* frame = static_cast<Frame*>(node);
      if (std::strcmp(frame->name, wanted) == 0) return frame;
    }
    return nullptr;
  }

  Frame* Next() const { return static_cast<Frame*>(this->next); }
  Frame* Prev() const { return static_cast<Frame*>(this->prev); }
};

// Appends to a list of frames as Frame::AddEntry on its head does, without
// walking a long list to its end each time: it keeps the node it appended
// last and appends after it while the list still has the same head and that
// node still ends it, and walks from the head otherwise. The owner forgets
// it before destroying any node of the list.
template <class T>
class FrameTail {
 public:
  void Append(Frame<T>*& list, Frame<T>* node) {
    if (list == nullptr) {
      list = node;
    } else if (list == head_ && last_ != nullptr && last_->next == nullptr) {
      last_->AddEntry(node);
    } else {
      list->AddEntry(node);
    }
    head_ = list;
    last_ = node;
  }
  void Forget() { head_ = last_ = nullptr; }

 private:
  Frame<T>* head_ = nullptr;
  Frame<T>* last_ = nullptr;
};

// A node with the number the scene file gave its object: vertices, triangles
// and textures of a mesh.
template <class T>
struct Applicant : Entry<T> {
  int32_t index;

  Applicant(T* object, int32_t number) : Entry<T>(object), index(number) {}

  Applicant* Find(int32_t number) {
    for (Entry<T>* node = this->FirstEntry(); node != nullptr; node = node->next) {
      Applicant* applicant = static_cast<Applicant*>(node);
      if (applicant->index == number) return applicant;
    }
    return nullptr;
  }

  Applicant* Next() const { return static_cast<Applicant*>(this->next); }
  Applicant* Prev() const { return static_cast<Applicant*>(this->prev); }
};
