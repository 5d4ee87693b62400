#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/GpuMesh.h"
#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/Shader.h"
#include "engine/backend/sdl/gl/VertexArray.h"

namespace eng {
class GameObject;
class Camera;
class MeshRenderer;
class ParticleSystem;
class WorldText;
}  // namespace eng

namespace eng::gl {

// The 3D pass: the backdrop, then every visible mesh renderer of the scene in its own
// material (opaque first, then translucent ones back to front together with particles and
// world-space text), seen by the main camera.
class SceneRenderer {
 public:
  bool init(RenderContext& ctx);
  void release();
  void draw(RenderContext& ctx);

  // Lighting and backdrop derived from the camera for this frame (exposed for tests).
  struct Lighting {
    glm::vec3 keyDir, keyColor, sky, ground, rim, fogColor, fog;
    glm::vec3 backTop, backBottom, glow;
  };
  static Lighting lightingFor(const glm::mat4& cameraToWorld, const glm::vec4& clearColor);

 private:
  struct Item {
    enum Kind { Mesh, Particles, Label } kind;
    const GpuMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    const MeshRenderer* renderer = nullptr;
    const ParticleSystem* particles = nullptr;
    const WorldText* label = nullptr;
    float depth = 0.0f;  // distance along the view direction
  };
  // Fills opaque_ and trans_.
  void collect(const GameObject& go, const glm::mat4& parent);
  void buildBackdrop();
  void drawBackdrop(RenderContext& ctx, const Lighting& l);
  void drawMesh(RenderContext& ctx, const Item& it);
  void drawParticles(RenderContext& ctx, const Item& it);
  void drawLabel(RenderContext& ctx, const Item& it, float pixelsPerUnitAtOne);
  void streamQuads(const std::vector<float>& verts);

  struct MeshUniforms {
    GLint model, viewProj, normalMat, tex, color, emission, alphaCut, camPos, keyDir, keyColor, sky, ground, rim,
        fogColor, fog;
  };
  struct SpriteUniforms {
    GLint viewProj, tex, color, camPos, fogColor, fog;
  };
  struct BackdropUniforms {
    GLint aspect, top, bottom, glow, pixel, time;
  };
  static constexpr int kGridX = 12, kGridY = 24, kStars = 160;

  Shader mesh_, sprite_, backdrop_, stars_;
  MeshUniforms mu_{};
  SpriteUniforms su_{};
  BackdropUniforms bu_{};
  std::map<std::string, GpuMesh> meshes_;
  VertexArray stream_, grid_, starField_;
  GLsizei gridCount_ = 0;
  GLsizeiptr streamSize_ = 0;
  // Per-frame lists, kept so their storage is reused.
  std::vector<Item> opaque_, trans_;
  std::vector<std::pair<float, size_t>> order_;
  std::vector<float> scratch_;
  // This frame's camera.
  glm::mat4 view_{1.0f}, viewProj_{1.0f};
  glm::vec3 camPos_{0.0f}, camRight_{1.0f, 0.0f, 0.0f}, camUp_{0.0f, 1.0f, 0.0f};
};

}  // namespace eng::gl
