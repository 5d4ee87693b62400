#pragma once
// A shared library opened when it is first needed instead of at start: a launch draws its
// first frame before it makes any request or hashes anything, and each library with what it
// links takes milliseconds of the dynamic linker before main. Opened once, never closed.

#include <mutex>
#include <optional>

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

// A library's calls, bound at the first use from any thread (the others wait for it): null
// when the library or one of them is missing. `bindAll(calls)` binds them all (and sets the
// library up); each caller keeps its own, one call site a set of calls.
template <class Calls, class BindAll>
const Calls* bindOnce(BindAll bindAll) {
  static const std::optional<Calls> bound = [&]() -> std::optional<Calls> {
    Calls calls{};
    if (!bindAll(calls)) return std::nullopt;
    return calls;
  }();
  return bound ? &*bound : nullptr;
}

}  // namespace eng
