// Nothing in a turn of the view allocates: restoring, rendering, compositing
// and copying to the window run with the global allocator counting.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/headless_viewer.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

TEST(PerTurn, TurnDoesNotAllocate) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path("app/data");
  {
    HeadlessViewerQF viewer("OxbelKiosk.jpeg", "circumvent.qfa");
    ASSERT_NE(viewer.view->lattice, nullptr);
    viewer.Turn();
    const long before = allocations.load();
    for (int turn = 0; turn < 50; ++turn) viewer.Turn();
    EXPECT_EQ(allocations.load() - before, 0);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
