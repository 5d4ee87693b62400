/*
 * Holds the start of a frame in a poll-and-sleep loop until the HTTP client has nothing pending or
 * the time limit has passed.
 */
#include "online/AgBekleyici.h"

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/platform/HttpClient.h"

namespace velnor {

void agBekleyiciKur(float enUzunBekleme) {
  eng::engine().onFrameStart = [enUzunBekleme] {
    eng::HttpClient* http = eng::engine().http;
    if (!http || http->pending() == 0) return;
    using Saat = std::chrono::steady_clock;
    // A steady clock, so changing the system time cannot stretch or cut the wait.
    const auto son =
        Saat::now() + std::chrono::duration_cast<Saat::duration>(std::chrono::duration<float>(enUzunBekleme));
    while (Saat::now() < son) {
      http->poll();
      if (http->pending() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
}

}  // namespace velnor
