// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// A walk of one of the model's linked lists cannot ask for the node after
// next before it has the next one. But lists that grew while a scene loaded
// lie in memory at a steady stride, node after node and object after object
// (each triangle's record and nodes are made together), so a walk asks for
// the place where the node and the object that many steps ahead would be if
// the stride held. A wrong guess costs a wasted request and nothing else:
// the guessed address is never read.
class StridePrefetchQF {
 public:
  // Called at each step of the walk with the node and the object it points
  // at; asks for the guessed node, the guessed object's first two lines and,
  // when far is not 0, its line at byte far.
  void Step(const void* node, const void* object, uintptr_t far = 0) {
    const auto n = reinterpret_cast<uintptr_t>(node);
    const auto o = reinterpret_cast<uintptr_t>(object);
    // Unsigned: a stride downward wraps and multiplies as it should.
    Ask(n + (n - lastNode_) * kSteps, 1);
    const uintptr_t guess = o + (o - lastObject_) * kSteps;
    Ask(guess, 2);
    if (far != 0) Ask(guess + far, 1);
    lastNode_ = n;
    lastObject_ = o;
  }

  // Only the node, for a list whose objects lie in no order.
  void StepNode(const void* node) {
    const auto n = reinterpret_cast<uintptr_t>(node);
    Ask(n + (n - lastNode_) * 2 * kSteps, 1);
    lastNode_ = n;
  }

  static constexpr uintptr_t kSteps = 8;

 private:
  static void Ask(uintptr_t address, uintptr_t lines) {
    for (uintptr_t i = 0; i < lines; ++i) {
      // A guess made from addresses is only ever handed to the prefetch.
      __builtin_prefetch(
          reinterpret_cast<const void*>(address + 64 * i));  // NOLINT(performance-no-int-to-ptr)
    }
  }

  uintptr_t lastNode_ = 0;
  uintptr_t lastObject_ = 0;
};
