// Whatever a score server (or something in its place) answers, reading it never crashes:
// it is a record, a list, or a logged failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "online/Web.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::setLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the status class, so redirects and refusals are fuzzed too.
  eng::HttpRequest r;
  r.done = true;
  static const long kStatus[] = {200, 201, 204, 301, 302, 400, 404, 500};
  r.status = size ? kStatus[data[0] % 8] : 200;
  if (size) {
    ++data;
    --size;
  }
  r.body.assign(reinterpret_cast<const char*>(data), size);
  const auto giris = velnor::Web::GirisSonucu(r);
  const auto liste = velnor::Web::ListeSonucu(r);
  const bool basarili = r.status >= 200 && r.status <= 299;
  if (!basarili && (giris || liste.tur == velnor::Web::ListeCevabi::Tur::Liste)) __builtin_trap();
  return 0;
}
