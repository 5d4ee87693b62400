#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/GpuMesh.h"
#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/Shader.h"
#include "engine/backend/sdl/gl/VertexArray.h"

namespace eng {
class GameObject;
class MeshRenderer;
class ParticleSystem;
class WorldText;
struct Material;
}  // namespace eng

namespace eng::gl {

// The 3D pass: the backdrop (a gradient and twinkling stars), then every visible mesh
// renderer of the scene in its own material (opaque first, then translucent ones back to
// front together with particles and world-space text), seen by the main camera. Every frame
// is drawn whole over a cleared target: the pass every GPU and the browser run, and the
// reference for the software rasteriser's (KeptScene, which builds on these parts).
class SceneRenderer {
 public:
  virtual ~SceneRenderer() = default;
  // What a frame of the backdrop alone draws with (a launch's first frame); `complete`
  // builds the rest before the first frame that draws more.
  bool init(RenderContext& ctx);
  virtual bool complete(RenderContext& ctx);
  virtual void release();
  // Collects the frame's objects and uploads their instances; `backdropOnly`: the gradient
  // alone (a launch's first frame, the stars come with the next).
  void prepare(RenderContext& ctx, bool backdropOnly);
  // Draws the prepared frame over the target, whose depth is cleared.
  void draw(RenderContext& ctx);

  // Lighting and backdrop derived from the camera for this frame (exposed for tests).
  struct Lighting {
    glm::vec3 keyDir, keyColor, sky, ground, rim, fogColor, fog;
    glm::vec3 backTop, backBottom, glow;
  };
  static Lighting lightingFor(const glm::mat4& cameraToWorld, const glm::vec4& clearColor);

 protected:
  struct Item {
    enum Kind { Mesh, Particles, Label } kind;
    const GpuMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    const MeshRenderer* renderer = nullptr;
    const ParticleSystem* particles = nullptr;
    const WorldText* label = nullptr;
    float depth = 0.0f;  // distance along the view direction
    GLsizei instance = 0;  // a mesh's place in the frame's instance buffer
    PixelRect rect{};      // where it may show (filled by a pass that needs it)
  };
  struct MeshUniforms {
    GLint viewProj, tex, alphaCut, camPos, keyDir, keyColor, sky, ground, rim, fogColor, fog;
  };
  static bool translucent(const Material& m);
  static MeshUniforms meshUniforms(const Shader& s);
  // The programs' sources that other passes over the same scene build on.
  static const char* const kMeshVs;
  static const char* const kMeshShadingFs;  // defines `vec4 shade()`
  static const char* const kStarPlaceVs;  // defines `void placeStar()`
  static const char* const kScreenVs;  // a quad of 0..1 over the screen
  // The translucent pass's alpha cut, as the mesh program takes it.
  static constexpr float kTranslucentCut = 0.002f;
  static constexpr int kGridX = 12, kGridY = 24, kStars = 160;

  // The camera, lighting and objects of this frame: opaque_ and cached_ unsorted, trans_
  // back to front. False without a camera or for the backdrop alone.
  bool collectFrame(RenderContext& ctx, bool backdropOnly);
  // The instance attributes of every mesh in `lists`, in their order, in one upload; numbers
  // the items.
  void uploadInstances(std::initializer_list<std::vector<Item>*> lists);
  // The rows row0 .. row1 - 1 of the backdrop's grid (kGridY of them, bottom up).
  void drawGradient(RenderContext& ctx, int row0 = 0, int row1 = kGridY);
  // The star field's program in use and its state set, the field's vertex array bound.
  void useStars(RenderContext& ctx, const Shader& program, GLint pixel, GLint time);
  void drawStars(RenderContext& ctx);
  // Opaque meshes in their order, counted in `counter`. Needs the mesh program in use.
  void drawOpaque(RenderContext& ctx, std::vector<Item>& items, int& counter);
  // The meshes, particles and labels over the backdrop, opaque then translucent.
  void drawItems(RenderContext& ctx, std::vector<Item>& opaque, const std::vector<Item>& trans);
  // Where the run of meshes at items[start] that share a shape and a texture (and follow each
  // other in the instance buffer) ends.
  size_t runEnd(RenderContext& ctx, const std::vector<Item>& items, size_t start) const;
  // A mesh shading program's view and lighting (the program in use).
  void setMeshUniforms(const MeshUniforms& u, const glm::mat4& viewProj, const Lighting& l) const;
  // The one hook of a pass that keeps pictures of its own: draws the translucent run that
  // starts at trans[i] some other way and returns the index past it, or returns i.
  virtual size_t drawKeptRun(RenderContext&, const std::vector<Item>&, size_t i) { return i; }

  Shader mesh_;
  MeshUniforms mu_{};
  VertexArray starField_;
  // Where each star lies: centre (0..1 of the screen) and half size (pixels), and whether it
  // shows at all (its brightness fades to nothing near the bottom).
  glm::vec3 starAt_[kStars];
  bool starShows_[kStars] = {};
  // This frame's: the opaque meshes (those under a CachedLayer apart, in cached_, which this
  // pass draws with the rest), the translucent items, camera and lighting.
  std::vector<Item> opaque_, cached_, trans_;
  Lighting light_{};
  glm::vec4 clear_{0.0f};
  bool hasCamera_ = false, gradientOnly_ = false;
  glm::mat4 view_{1.0f}, viewProj_{1.0f};
  glm::vec3 camPos_{0.0f}, camRight_{1.0f, 0.0f, 0.0f}, camUp_{0.0f, 1.0f, 0.0f};

 private:
  struct SpriteUniforms {
    GLint viewProj, tex, color, camPos, fogColor, fog;
  };
  struct BackdropUniforms {
    GLint aspect, top, bottom, glow, pixel, time;
  };
  void collect(const GameObject& go, const glm::mat4& parent, bool cached);
  void buildBackdrop();
  // The frame uniforms of the mesh and sprite programs.
  void setFrameUniforms(const Lighting& l);
  // Draws the run of meshes at items[i] that share a shape and a texture; `i` moves past it.
  void drawMeshRun(RenderContext& ctx, const std::vector<Item>& items, size_t& i);
  void drawParticles(RenderContext& ctx, const Item& it);
  void drawLabel(RenderContext& ctx, const Item& it, float pixelsPerUnitAtOne);
  void streamQuads(const std::vector<float>& verts);

  Shader meshSolid_, sprite_, backdrop_, stars_;
  MeshUniforms msu_{};
  SpriteUniforms su_{};
  BackdropUniforms bu_{};
  std::map<std::string, GpuMesh> meshes_;
  VertexArray stream_, grid_;
  GLsizei gridCount_ = 0;
  GLuint instances_ = 0;  // the instance attributes of this frame's meshes
  std::vector<float> instanceData_;
  std::vector<std::pair<float, size_t>> order_;
  std::vector<float> scratch_;
  float pixelsPerUnitAtOne_ = 1.0f;
};

}  // namespace eng::gl
