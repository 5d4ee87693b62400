#include "engine/backend/web/WebStorage.h"

#include <cstdlib>
#include <string>

#include <emscripten/emscripten.h>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace eng::web {

namespace {

// clang-format off
EM_JS(void, changedJs, (const char* path), { Module.velnorStorage.changed(UTF8ToString(path)); });
EM_JS(int, secondTabJs, (), { return Module.velnorStorage.secondTab ? 1 : 0; });
// A new string (malloc'd), or 0 when the browser refused nothing since the last call.
EM_JS(char*, takeFailureJs, (), {
  var f = Module.velnorStorage.takeFailure();
  return f ? allocateUTF8(f) : 0;
});
// clang-format on

void written(const std::string& path) {
  if (path.rfind(std::string(kDataFolder) + "/", 0) != 0) return;  // not in the stored folder
  changedJs(path.c_str());
}

}  // namespace

bool dataFolderHeldElsewhere() { return secondTabJs() != 0; }

void storeWritesInIndexedDb() { setAfterAtomicWrite(written); }

void logStorageFailures() {
  char* failure = takeFailureJs();
  if (!failure) return;
  log(std::string("the browser did not store the data folder: ") + failure);
  std::free(failure);
}

}  // namespace eng::web
