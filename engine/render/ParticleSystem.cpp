/*
 * Throws particles outward from the object in emit, then moves and ages them in update, which
 * removes the spent ones; the two share one vector.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace eng {

void ParticleSystem::emit(int count) {
  glm::vec3 origin = transform().position();
  auto& rng = random();
  for (int i = 0; i < count; ++i) {
    float a = rng.range(0.0f, 6.2831853f), up = rng.range(-0.3f, 1.0f);
    // The horizontal part has length 1, so the vector is never zero; up = 1 gives the steepest
    // climb, 45 degrees.
    glm::vec3 dir = glm::normalize(glm::vec3(std::cos(a), up, std::sin(a)));
    float life = lifetime * rng.range(0.6f, 1.0f);
    particles_.push_back({origin, dir * startSpeed * rng.range(0.5f, 1.0f), life, life, startSize * rng.range(0.6f, 1.2f)});
  }
}

void ParticleSystem::update() {
  float dt = deltaTime();
  for (auto& p : particles_) {
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    p.life -= dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.life <= 0.0f; }),
                   particles_.end());
}

}  // namespace eng
