// Allocation counter for the benchmark, preloaded (LD_PRELOAD) into the game: every call of
// the malloc family (the whole process: drivers included) and of C++ operator new (the game,
// the engine and the C++ libraries they call). The game reads both through
// velnor_alloc_counts when it finds it. Memory comes from glibc's own allocator.
#define _GNU_SOURCE
#include <errno.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static atomic_ullong total, cxx;

void velnor_alloc_counts(uint64_t* all, uint64_t* cplusplus) {
  *all = atomic_load(&total);
  *cplusplus = atomic_load(&cxx);
}

void* malloc(size_t n) {
  atomic_fetch_add(&total, 1);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  atomic_fetch_add(&total, 1);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  atomic_fetch_add(&total, 1);
  return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
  atomic_fetch_add(&total, 1);
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
  void* p = memalign(align, n);
  if (!p && n) return ENOMEM;
  *out = p;
  return 0;
}

static void* cxx_new(size_t n, size_t align) {
  atomic_fetch_add(&cxx, 1);
  atomic_fetch_add(&total, 1);
  void* p = align > 16 ? __libc_memalign(align, n ? n : 1) : __libc_malloc(n ? n : 1);
  if (!p) abort();  // no exception from C: out of memory ends a benchmark run
  return p;
}
// operator new (size), new[] (size), and the nothrow and aligned forms.
void* _Znwm(size_t n) { return cxx_new(n, 0); }
void* _Znam(size_t n) { return cxx_new(n, 0); }
void* _ZnwmRKSt9nothrow_t(size_t n, const void* t) { return cxx_new(n, 0); }
void* _ZnamRKSt9nothrow_t(size_t n, const void* t) { return cxx_new(n, 0); }
void* _ZnwmSt11align_val_t(size_t n, size_t a) { return cxx_new(n, a); }
void* _ZnamSt11align_val_t(size_t n, size_t a) { return cxx_new(n, a); }
