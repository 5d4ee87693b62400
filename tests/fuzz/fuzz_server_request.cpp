// The score server's request reading: any request target (path and query, as sent) is
// decoded, checked and answered, or refused with a 4xx; never a crash, never a 5xx.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <httplib.h>

#include "RequestHandler.h"
#include "ScoreStore.h"

namespace {

std::unique_ptr<velnor::server::ScoreStore> store;
std::unique_ptr<velnor::server::RequestHandler> handler;
std::string folder;

void removeFolder() {
  handler.reset();
  store.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velnor-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  folder = pattern;
  store = std::make_unique<velnor::server::ScoreStore>(folder + "/scores.db");
  handler = std::make_unique<velnor::server::RequestHandler>(*store);
  std::atexit(removeFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Split and decode the target the way the front end does before it hands it on.
  const std::string target(reinterpret_cast<const char*>(data), size);
  const auto q = target.find('?');
  const std::string path = httplib::detail::decode_url(target.substr(0, q), false);
  httplib::Params params;
  if (q != std::string::npos) httplib::detail::parse_query_text(target.substr(q + 1), params);
  const auto reply = handler->handle(path, params, target.size(), "127.0.0.1");
  if (reply.status >= 500 || reply.status < 200) __builtin_trap();
  return 0;
}
