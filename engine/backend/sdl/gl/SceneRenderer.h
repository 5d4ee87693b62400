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
// world-space text), seen by the main camera. The backdrop's gradient and the opaque meshes
// under a CachedLayer are drawn into a kept layer (colour and depth) only when one of them
// changed; each frame draws the gradient, copies the layer's colour over the board's
// rectangle (its depth only where something is drawn over it) and draws the rest over it.
class SceneRenderer {
 public:
  bool init(RenderContext& ctx);
  void release();
  // How much of the scene a frame draws: the backdrop alone, everything with the layer's
  // meshes drawn straight to the screen (no copy), or everything through the layer.
  enum class Part { Backdrop, Straight, Full };
  void draw(RenderContext& ctx, Part part = Part::Full);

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
    GLsizei instance = 0;  // a mesh's place in the frame's instance buffer
  };
  // Fills opaque_, layerItems_ and trans_.
  void collect(const GameObject& go, const glm::mat4& parent, bool inLayer);
  void buildBackdrop();
  void drawGradient(RenderContext& ctx, const Lighting& l);
  void drawStars(RenderContext& ctx, GLuint mask);
  // The frame uniforms of the mesh and sprite programs.
  void setFrameUniforms(const Lighting& l);
  // Opaque meshes, front to back (`items` is sorted here).
  void drawOpaque(RenderContext& ctx, std::vector<Item>& items, int& counter);
  // The layer's framebuffer at the frame's size, made (and checked to copy) when needed;
  // false when this driver can't copy it to the target.
  bool prepareLayer(RenderContext& ctx);
  void releaseLayer();
  // This frame's key of what the layer shows; true when it differs from the layer's.
  bool layerChanged(const RenderContext& ctx, const glm::vec4& clear);
  // The screen rectangle (pixels) that the items of `a` and `b` may cover (the whole screen
  // when one reaches behind the camera); false when they are empty.
  bool screenBounds(const RenderContext& ctx, const std::vector<Item>& a, const std::vector<Item>& b, int& x0, int& y0,
                    int& x1, int& y1) const;
  // The instance attributes of every mesh this frame draws (the layer's only when it is
  // drawn again), in one upload; numbers the items.
  void uploadInstances(bool withLayer);
  // Draws the run of meshes at items[i] that share a shape and a texture; `i` moves past it.
  void drawMeshRun(RenderContext& ctx, const std::vector<Item>& items, size_t& i);
  void drawParticles(RenderContext& ctx, const Item& it);
  void drawLabel(RenderContext& ctx, const Item& it, float pixelsPerUnitAtOne);
  void streamQuads(const std::vector<float>& verts);

  struct MeshUniforms {
    GLint viewProj, tex, alphaCut, camPos, keyDir, keyColor, sky, ground, rim, fogColor, fog;
  };
  struct SpriteUniforms {
    GLint viewProj, tex, color, camPos, fogColor, fog;
  };
  struct BackdropUniforms {
    GLint aspect, top, bottom, glow, pixel, time;
  };
  static constexpr int kGridX = 12, kGridY = 24, kStars = 160;

  Shader mesh_, sprite_, backdrop_, stars_;
  GLuint noMask_ = 0;
  MeshUniforms mu_{};
  SpriteUniforms su_{};
  BackdropUniforms bu_{};
  std::map<std::string, GpuMesh> meshes_;
  VertexArray stream_, grid_, starField_;
  GLsizei gridCount_ = 0;
  GLsizeiptr streamSize_ = 0;
  GLuint instances_ = 0;  // the instance attributes of this frame's meshes
  std::vector<float> instanceData_;
  // Per-frame lists, kept so their storage is reused.
  std::vector<Item> opaque_, trans_, layerItems_;
  // The cached layer.
  GLuint layerFbo_ = 0, layerColor_ = 0, layerDepth_ = 0;
  int layerW_ = 0, layerH_ = 0;
  int layerRect_[4] = {0, 0, 0, 0};  // x0, y0, x1, y1: where the layer's meshes may show
  bool layerValid_ = false;     // holds the picture of layerKey_
  bool layerUsable_ = true;     // false once the driver refused to copy it
  std::vector<uint32_t> layerKey_, nextKey_;
  std::vector<std::pair<float, size_t>> order_;
  std::vector<float> scratch_;
  // This frame's camera.
  glm::mat4 view_{1.0f}, viewProj_{1.0f};
  glm::vec3 camPos_{0.0f}, camRight_{1.0f, 0.0f, 0.0f}, camUp_{0.0f, 1.0f, 0.0f};
};

}  // namespace eng::gl
