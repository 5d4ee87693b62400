#pragma once
// A shared library opened when it is first needed instead of at start: a launch draws its
// first frame before it makes any request or hashes anything, and each library with what it
// links takes milliseconds of the dynamic linker before main. Opened once, never closed.

#include <mutex>

namespace eng {

class LateLibrary {
 public:
  // `name`: the library's run-time name (its soname), for dlopen.
  explicit LateLibrary(const char* name) : name_(name) {}
  LateLibrary(const LateLibrary&) = delete;
  LateLibrary& operator=(const LateLibrary&) = delete;

  // Looks `symbol` up into `f`, opening the library first if need be (or waiting for a
  // thread that is opening it); false when the library or the symbol is missing.
  template <class F>
  bool bind(F& f, const char* symbol) {
    f = reinterpret_cast<F>(lookUp(symbol));
    return f != nullptr;
  }

 private:
  void* handle();
  void* lookUp(const char* symbol);
  // Nothing here needs destroying: a thread still opening the library at exit touches no
  // destroyed member.
  const char* name_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

}  // namespace eng
