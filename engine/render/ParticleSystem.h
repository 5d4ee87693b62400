#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace eng {

// Small bursts of quads drawn in a given material (a vanishing box bursts in its own).
// Simulated on the CPU in the per-frame hook so that the headless run steps it too.
class ParticleSystem final : public ComponentOf<ParticleSystem> {
 public:
  struct Particle {
    glm::vec3 position, velocity;
    float life, maxLife, size;
  };
  Material material;
  float gravity = -6.0f;
  float startSpeed = 3.0f;
  float startSize = 0.25f;
  float lifetime = 0.8f;

  // Emits `count` particles from the object's world position.
  void emit(int count);
  void update() override;
  const std::vector<Particle>& particles() const { return particles_; }
  bool alive() const { return !particles_.empty(); }

 private:
  std::vector<Particle> particles_;
};

}  // namespace eng
