#pragma once
// A replacing operator new that counts its calls: the allocations of ours (C++ new), not the
// driver's or the C libraries' malloc. Include it in one file of a test program of its own,
// so that no other test runs under it. Sanitizer builds bring their own allocator: there
// VELNOR_SANITIZED is defined and nothing is replaced.
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VELNOR_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELNOR_SANITIZED 1
#endif

namespace counting_new {
inline std::atomic<long> allocations{0};
}  // namespace counting_new

#ifndef VELNOR_SANITIZED
void* operator new(std::size_t n) {
  counting_new::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
