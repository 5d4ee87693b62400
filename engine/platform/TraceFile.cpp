/*
 * Writes trace events to a file as they come, and for a scope's lifetime routes log lines and
 * request addresses into the engine's record call. The scope's destructor unhooks both sources
 * before it clears the engine's trace pointer.
 */
#include "engine/platform/TraceFile.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpService.h"
#include "engine/platform/Json.h"

namespace eng {

TraceFile::TraceFile(const std::string& path) {
  // ok_ stays true here: having no path counts as tracing switched off, not as a failure.
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "w");
  ok_ = file_ != nullptr;
}

TraceFile::~TraceFile() {
  if (file_) std::fclose(file_);
}

void TraceFile::record(const nlohmann::json& event) {
  if (!file_) return;
  std::string line = dumpJson(event);
  line += '\n';
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
}

TraceScope::TraceScope(TraceSink& sink, HttpService* http) : http_(http) {
  auto& e = engine();
  e.trace = &sink;
  logSink_ = addLogSink([&e](const std::string& line) { e.record({{"kind", "log"}, {"text", line}}); });
  if (http_) http_->setObserver([&e](const std::string& url) { e.record({{"kind", "http"}, {"url", url}}); });
}

TraceScope::~TraceScope() {
  if (http_) http_->setObserver(nullptr);
  removeLogSink(logSink_);
  engine().trace = nullptr;
}

}  // namespace eng
