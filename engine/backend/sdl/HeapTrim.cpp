#include "engine/backend/sdl/HeapTrim.h"

#include <malloc.h>

namespace eng::sdl {

namespace {
constexpr long long kFirstTrimFrame = 30;
constexpr long long kCheckEvery = 60;
constexpr size_t kNewlyFree = 256 * 1024;

size_t freeHeap() {
#if defined(__GLIBC__)
  return mallinfo2().fordblks;
#else
  return static_cast<size_t>(mallinfo().fordblks);
#endif
}
}  // namespace

void HeapTrim::frame(long long frame) {
  if (frame < kFirstTrimFrame || (frame > kFirstTrimFrame && frame % kCheckEvery != 0)) return;
  // Trimmed pages stay free chunks to malloc: what counts is the free heap grown since.
  const size_t free = freeHeap();
  if (frame > kFirstTrimFrame && free < freeAfterTrim_ + kNewlyFree) {
    if (free < freeAfterTrim_) freeAfterTrim_ = free;  // reused: those pages are resident again
    return;
  }
#ifndef __EMSCRIPTEN__  // a page's memory only grows: there is nothing to give back
  malloc_trim(0);
#endif
  freeAfterTrim_ = freeHeap();
}

}  // namespace eng::sdl
