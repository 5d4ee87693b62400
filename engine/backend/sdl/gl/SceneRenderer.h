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
#include "engine/backend/sdl/gl/TranslucentCache.h"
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
//
// On the plain path (every GPU, the browser: SceneRenderer.cpp alone) that is the whole of
// it, in every frame. On the kept path (a software rasteriser, SceneRendererKept.cpp besides;
// see RenderPath) the backdrop's gradient and the opaque meshes under a CachedLayer are drawn
// into a kept layer (colour and depth) only when one of them changed; each frame draws the
// gradient, copies the layer's colour over the board's rectangle (its depth only where
// something is drawn over it) and draws the rest over it, a pulsing translucent run comes
// from its kept lit layers, and a frame drawn in parts over the last one takes the backdrop
// from the layer, which holds it.
class SceneRenderer {
 public:
  // What a frame of the backdrop alone draws with (a launch's first frame); `complete`
  // builds the rest before the first frame that draws more.
  bool init(RenderContext& ctx);
  bool complete(RenderContext& ctx);
  void release();
  // The kept path's machinery on (see RenderPath): the cached layer, the translucent cache
  // and the planning of frames drawn in parts. Off, a frame is one plain pass.
  void setKept(bool on) { kept_ = on; }
  // On the kept path, the layer drawn whole whenever it changes, never in part, and the
  // translucent cache off (the reference for tests).
  void setWholeLayer(bool on) { wholeLayer_ = on; }
  // How much of the scene a frame draws: the backdrop's gradient alone (its stars come with
  // the next frame), everything with the layer's meshes drawn straight to the screen (no
  // copy), or everything through the layer.
  enum class Part { Backdrop, Straight, Full };
  // Collects the frame's objects, uploads their instances and draws the layer again if it
  // changed. True when the frame may be drawn in parts over the last one: the layer stands
  // as it was and everything over it has screen bounds.
  bool prepare(RenderContext& ctx, Part part = Part::Full);
  // Draws the prepared frame: whole, or only what falls in `clip`, the part numbered `part`
  // of those planStars was given (the scissor is the caller's).
  void draw(RenderContext& ctx, const PixelRect* clip = nullptr, int part = 0);
  // For a frame drawn in parts: grows the parts so that each star lies in one or in none.
  void coverStars(std::vector<PixelRect>& parts) const;
  // For a frame drawn in parts: which stars each part draws, and which the refresh does.
  void planStars(const std::vector<PixelRect>& parts);
  // Where the frame differs from the last one besides the stars: each item over the layer
  // that is new, gone or drawn otherwise than in the last frame, where it is and where it was.
  void damage(std::vector<PixelRect>& out) const;
  // The stars' quads, which change in every frame (empty for a star too low to show).
  const std::vector<PixelRect>& starRects() const { return starRects_; }
  // The quads of the stars the refresh draws (see planStars).
  const std::vector<PixelRect>& refreshedRects() const { return refreshed_; }
  // The layer's depth under whatever is drawn over it within `parts`: once a frame, before
  // the rectangles are drawn in parts.
  void copyLayerDepth(RenderContext& ctx, const std::vector<PixelRect>& parts);
  // Over the last frame's picture: the picture under the planned stars' quads again, and the
  // stars over it. Whatever lies on those stars must be drawn again after.
  void refreshStars(RenderContext& ctx);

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
    PixelRect rect{};      // where it may show (items over the layer only)
  };
  static bool translucent(const Material& m) { return m.transparent || m.color.a < 0.999f; }
  // Fills opaque_, layerItems_ and trans_.
  void collect(const GameObject& go, const glm::mat4& parent, bool inLayer);
  void buildBackdrop();
  // Which stars the board hides whole, from the layer just drawn.
  void findHiddenStars(RenderContext& ctx);
  // Within `clip` (the scissor's rectangle) when given: only the grid's rows reaching it.
  void drawGradient(RenderContext& ctx, const Lighting& l, const PixelRect* clip = nullptr);
  // All of them, or the planned range `range`.
  void drawStars(RenderContext& ctx, GLuint mask, int range = -1);
  // The frame uniforms of the mesh and sprite programs.
  void setFrameUniforms(const Lighting& l);
  // Opaque meshes, front to back (`items` is sorted here).
  void drawOpaque(RenderContext& ctx, std::vector<Item>& items, int& counter);
  // The layer's framebuffer at the frame's size, made (and checked to copy) when needed;
  // false when this driver can't copy it to the target.
  bool prepareLayer(RenderContext& ctx);
  void releaseLayer();
  // How this frame's layer differs from the one drawn: not at all, within layerDamage_ only
  // (meshes moved, came or went under the same view), or as a whole.
  enum class LayerChange { None, Part, Whole };
  LayerChange layerChange(const RenderContext& ctx, const glm::vec4& clear);
  // The screen rectangle (pixels) that the items of `a` and `b` may cover (the whole screen
  // when one reaches behind the camera); false when they are empty.
  bool screenBounds(const RenderContext& ctx, const std::vector<Item>& a, const std::vector<Item>& b, PixelRect& out) const;
  // The screen rectangle an item may cover; false (and the whole screen) when it reaches
  // behind the camera.
  bool itemRect(const RenderContext& ctx, const Item& it, PixelRect& out) const;
  // The instance attributes of every mesh this frame draws (the layer's only when it is
  // drawn again), in one upload; numbers the items.
  void uploadInstances(bool withLayer);
  // Where the run of meshes at items[start] that share a shape and a texture (and follow each
  // other in the instance buffer) ends.
  size_t runEnd(RenderContext& ctx, const std::vector<Item>& items, size_t start) const;
  // Draws the run of meshes at items[i] that share a shape and a texture; `i` moves past it.
  void drawMeshRun(RenderContext& ctx, const std::vector<Item>& items, size_t& i);
  // The meshes, particles and labels over the backdrop, opaque then translucent (`clip`: the
  // part drawn, under the scissor; null for the whole frame).
  void drawItems(RenderContext& ctx, std::vector<Item>& opaque, const std::vector<Item>& trans, const PixelRect* clip);
  // The translucent run this frame blends from transCache_, if any (see prepareTransCache).
  void prepareTransCache(RenderContext& ctx);
  bool buildTransCache(RenderContext& ctx, const Item& first, GLsizei count, GLuint tex, const PixelRect& box);
  bool inCachedRun(const Item& it) const;
  // The layer's depth copy in use: colour writes off, every fragment's depth written.
  void useLayerDepthCopy();
  void drawClipped(RenderContext& ctx, const PixelRect& clip, int part);
  void drawParticles(RenderContext& ctx, const Item& it);
  void drawLabel(RenderContext& ctx, const Item& it, float pixelsPerUnitAtOne);
  void streamQuads(const std::vector<float>& verts);

  struct MeshUniforms {
    GLint viewProj, tex, alphaCut, camPos, keyDir, keyColor, sky, ground, rim, fogColor, fog;
  };
  static MeshUniforms meshUniforms(const Shader& s);
  // A mesh shading program's view and lighting (the program in use).
  void setMeshUniforms(const MeshUniforms& u, const glm::mat4& viewProj, const Lighting& l) const;
  struct SpriteUniforms {
    GLint viewProj, tex, color, camPos, fogColor, fog;
  };
  struct BackdropUniforms {
    GLint aspect, top, bottom, glow, pixel, time;
  };
  static constexpr int kGridX = 12, kGridY = 24, kStars = 160;

  Shader mesh_, meshSolid_, sprite_, backdrop_, stars_, starBack_;
  GLint starBackBoard_ = -1, starBackPixel_ = -1, starBackTime_ = -1;
  Shader layerCopy_, layerDepthCopy_;
  // The translucent pass's alpha cut, as the mesh program takes it.
  static constexpr float kTranslucentCut = 0.002f;
  TranslucentCache transCache_;
  bool transCacheOk_ = false, useTransCache_ = false;
  std::vector<uint32_t> transKey_, lastTransKey_;  // this frame's run and the last one's
  GLsizei cachedFirst_ = 0, cachedCount_ = 0;       // its instances, when blended from the cache
  float cachedAlpha_ = 0.0f;
  GLint layerCopyBoard_ = -1, layerDepthFlip_ = -1;
  std::vector<PixelRect> depthRects_, wholeScreen_;
  VertexArray screenQuad_, screenRects_;
  std::vector<float> rectVerts_;  // copyLayerDepth's rectangles, kept so the storage is reused
  std::vector<PixelRect> starRects_ = std::vector<PixelRect>(kStars);
  std::vector<PixelRect> refreshed_;
  int starW_ = 0, starH_ = 0;
  bool starShows_[kStars] = {};
  bool starLive_[kStars] = {};  // shows and is not under the board (see findHiddenStars)
  std::vector<uint8_t> starPixels_;
  std::vector<uint16_t> starIndices_;
  std::vector<std::pair<size_t, size_t>> starRanges_;  // first index, count
  std::vector<Item> clipOpaque_, clipTrans_;
  glm::vec3 starAt_[kStars];  // centre (0..1 of the screen) and half size (pixels)
  GLuint noMask_ = 0;
  MeshUniforms mu_{}, msu_{}, tu_{};  // the mesh programs', the translucent layers' shading
  SpriteUniforms su_{};
  BackdropUniforms bu_{};
  std::map<std::string, GpuMesh> meshes_;
  VertexArray stream_, grid_, starField_;
  GLsizei gridCount_ = 0;
  GLuint instances_ = 0;  // the instance attributes of this frame's meshes
  std::vector<float> instanceData_;
  // Per-frame lists, kept so their storage is reused.
  std::vector<Item> opaque_, trans_, layerItems_;
  // The cached layer.
  GLuint layerFbo_ = 0, layerColor_ = 0, layerDepth_ = 0;
  int layerW_ = 0, layerH_ = 0;
  PixelRect layerRect_;  // where the layer's meshes may show
  bool layerValid_ = false;     // holds the picture of layerKey_
  uint32_t layerSerial_ = 0;    // counts the layer's redraws
  bool layerUsable_ = true;     // false once the driver refused to copy it
  std::vector<uint32_t> layerKey_, nextKey_;
  // The layer's meshes when it was last drawn, by component (see layerChange).
  struct LayerLook {
    const void* who;
    glm::mat4 model;
    glm::vec4 color;
    float emission;
    const void* tex;
    const GpuMesh* mesh;
  };
  std::vector<LayerLook> layerLooks_, lastLayerLooks_;
  PixelRect layerDamage_;
  bool kept_ = false;
  bool wholeLayer_ = false;
  std::vector<std::pair<float, size_t>> order_;
  std::vector<float> scratch_;
  // This frame's.
  Lighting light_{};
  glm::vec4 clear_{0.0f};
  float pixelsPerUnitAtOne_ = 1.0f;
  bool hasCamera_ = false, layered_ = false, gradientOnly_ = false;
  // How an item over the layer is drawn, all its pixels follow from (the view aside, which
  // is the layer's too): this frame's and the last, in the order of `who`.
  struct Look {
    const void* who = nullptr;  // its component
    bool always = false;        // drawn otherwise every frame (particles)
    bool transparent = false;
    glm::mat4 model{1.0f};
    glm::vec4 color{0.0f};
    float emission = 0.0f;
    const void* mesh = nullptr;
    GLuint tex = 0;
    uint32_t serial = 0;  // the upload `tex` holds
    std::string text;     // a label's
    float height = 0.0f;
    PixelRect rect;
    bool sameAs(const Look& o) const;
  };
  void findDamage(RenderContext& ctx);
  std::vector<Look> looks_, lastLooks_;
  std::vector<PixelRect> damage_;
  PixelRect movingBounds_;
  // This frame's camera.
  glm::mat4 view_{1.0f}, viewProj_{1.0f};
  glm::vec3 camPos_{0.0f}, camRight_{1.0f, 0.0f, 0.0f}, camUp_{0.0f, 1.0f, 0.0f};
};

}  // namespace eng::gl
