/*
 * Writes each line to standard output while echo is on, then hands it to the sinks in ascending id
 * order, which is the order of registration.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace eng {
namespace {
// Built on first use, so sinks can be added even during static initialization.
std::map<int, LogSink>& sinks() {
  static std::map<int, LogSink> s;
  return s;
}
int nextId = 1;
bool echo = true;
}  // namespace

void log(const std::string& line) {
  if (echo) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  // Copy: a sink may remove itself.
  auto copy = sinks();
  for (auto& [id, sink] : copy) sink(line);
}

int addLogSink(LogSink sink) {
  int id = nextId++;
  sinks()[id] = std::move(sink);
  return id;
}
void removeLogSink(int id) { sinks().erase(id); }
void setLogEcho(bool on) { echo = on; }

}  // namespace eng
