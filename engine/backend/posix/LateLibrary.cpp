/*
 * Opens a shared library at the first lookup, once across threads; a failed open leaves lookups
 * null.
 */
#include "engine/platform/LateLibrary.h"

#include <dlfcn.h>

namespace eng {

void* LateLibrary::handle() {
  std::call_once(opened_, [this] { handle_ = dlopen(name_, RTLD_NOW | RTLD_LOCAL); });
  return handle_;
}

void* LateLibrary::lookUp(const char* symbol) {
  void* h = handle();
  return h ? dlsym(h, symbol) : nullptr;
}

}  // namespace eng
