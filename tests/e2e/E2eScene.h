#pragma once
// Helpers for the engine-only end-to-end scenes: pictures made in memory and projection of
// world points to screen pixels through the scene's main camera.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace e2e {

// The ring the scenes build on: "box" is one block of a ring of 15 round a cylinder of this
// radius, as the game's board has it.
constexpr float kRingRadius = 2.4f;
inline const bool kRingDefined = [] {
  eng::defineRingSegmentMesh("box", {15, kRingRadius, 1.0f});
  return true;
}();

// A square picture: a darker frame round a plain middle, like a box face.
inline eng::TexturePtr tile(const std::string& name, glm::vec3 rgb, int size = 64) {
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool frame = x < 6 || y < 6 || x >= size - 6 || y >= size - 6;
      glm::vec3 c = frame ? rgb * 0.55f : rgb;
      size_t i = static_cast<size_t>((y * size + x) * 4);
      px[i] = static_cast<uint8_t>(c.r * 255.0f);
      px[i + 1] = static_cast<uint8_t>(c.g * 255.0f);
      px[i + 2] = static_cast<uint8_t>(c.b * 255.0f);
      px[i + 3] = 255;
    }
  return std::make_shared<eng::Texture>(name, size, size, std::move(px));
}

// Screen pixel (origin bottom-left) of a world point, seen by the main camera.
inline glm::vec2 project(const glm::vec3& world) {
  auto& e = eng::engine();
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return {-1, -1};
  float aspect = static_cast<float>(e.screenWidth) / static_cast<float>(e.screenHeight);
  glm::vec4 c = cam->projection(aspect) * cam->view() * glm::vec4(world, 1.0f);
  glm::vec2 ndc = glm::vec2(c) / c.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(e.screenWidth), (ndc.y * 0.5f + 0.5f) * static_cast<float>(e.screenHeight)};
}

}  // namespace e2e
