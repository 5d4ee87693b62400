#pragma once

namespace velnor {

// For scripted headless runs against a live score server: a headless run steps its frames
// as fast as it can, so without this a request may or may not be answered within the run.
// Installed as the engine's frame-start hook (so it outlives scene loads): while a request
// is under way, the next frame waits (up to enUzunBekleme seconds of real time) until the
// HTTP client has completed it, so the answer lands in the frame after the request whatever
// the machine's speed. Added by the scenario directive "wait-http"; never in a real game.
void agBekleyiciKur(float enUzunBekleme = 10.0f);

}  // namespace velnor
