#pragma once
#include <cstddef>

namespace eng {

// Recycled blocks for what the frame loop makes and drops all the time (routine frames,
// the nodes of the routine and delayed-call lists): a freed block goes to a free list of its
// size class and the next request of that class takes it, so a steady game allocates nothing.
// Blocks are kept for the process; large requests go to the heap as usual. Game thread only.
void* poolAllocate(std::size_t bytes);
void poolFree(void* p, std::size_t bytes) noexcept;

// For standard containers: std::list<T, PoolAllocator<T>>.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(poolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { poolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace eng
