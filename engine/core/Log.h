#pragma once
#include <functional>
#include <string>

namespace eng {

// The engine log: plain lines, no prefix. Every line also reaches the active sinks
// (stdout on desktop, the trace in headless runs).
void log(const std::string& line);

using LogSink = std::function<void(const std::string&)>;
// Returns an id that removeLogSink takes.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Echo log lines on standard output (on by default).
void setLogEcho(bool on);

}  // namespace eng
