#pragma once
#include <cstdio>
#include <string>

#include "engine/core/Trace.h"

namespace eng {

class HttpService;

// The trace as a file of one JSON object a line, flushed line by line so that a run that
// dies keeps what it did up to then. An empty path writes nothing.
class TraceFile : public TraceSink {
 public:
  explicit TraceFile(const std::string& path);
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  // False when the file could not be opened.
  bool ok() const { return ok_; }
  void record(const nlohmann::json& event) override;

 private:
  std::FILE* file_ = nullptr;
  bool ok_ = true;
};

// While it lives, `sink` is the engine's trace and receives the log lines and the requests
// of `http` (when given).
class TraceScope {
 public:
  TraceScope(TraceSink& sink, HttpService* http);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  HttpService* http_;
  int logSink_;
};

}  // namespace eng
