/*
 * Keeps freed blocks on one linked list per size class, last freed reused first, without locking.
 */
#include "engine/core/FramePool.h"

#include <new>

namespace eng {

namespace {

constexpr std::size_t kGrain = 64;     // size classes of 64 bytes
constexpr std::size_t kClasses = 64;   // up to 4 KiB; larger blocks are not pooled
struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* freeLists[kClasses] = {};

std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain; }

}  // namespace

void* poolAllocate(std::size_t bytes) {
  const std::size_t c = classOf(bytes ? bytes : 1);
  if (c >= kClasses) return ::operator new(bytes);
  if (FreeBlock* b = freeLists[c]) {
    freeLists[c] = b->next;
    return b;
  }
  // Takes the full class size so the block fits any later request of its class: 65 bytes gives
  // class 2, 128 bytes.
  return ::operator new(c * kGrain);
}

// `bytes` must equal the size requested, as the block itself doesn't record its class.
void poolFree(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  const std::size_t c = classOf(bytes ? bytes : 1);
  if (c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  b->next = freeLists[c];
  freeLists[c] = b;
}

}  // namespace eng
