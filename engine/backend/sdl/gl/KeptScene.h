#pragma once
#include <cstdint>
#include <vector>

#include "engine/backend/sdl/gl/BoardLayer.h"
#include "engine/backend/sdl/gl/FrameLooks.h"
#include "engine/backend/sdl/gl/SceneRenderer.h"
#include "engine/backend/sdl/gl/StarBackdrop.h"
#include "engine/backend/sdl/gl/StarPlan.h"
#include "engine/backend/sdl/gl/TranslucentCache.h"

namespace eng::gl {

// The scene pass of the kept path (see RenderPath), which only a software rasteriser runs: it
// pays for every pixel and every lit fragment, so what stands still is kept.
// - The backdrop's gradient and the opaque meshes under a CachedLayer are drawn into a
//   BoardLayer only when one of them changed (in part where few did). Each frame draws the
//   gradient, copies the layer's colour over the board's rectangle (its depth only where
//   something is drawn over it) and draws the rest over it.
// - A translucent run that stands still while its opacity pulses (the ghost) is blended from
//   its lit layers (TranslucentCache).
// - A frame may be drawn in parts over the last one (KeptFrames): this pass says what changed
//   (FrameLooks), plans the stars (StarPlan, with their backdrop from StarBackdrop) and draws a
//   part alone, taking the backdrop from the layer over the board.
// Its pictures equal SceneRenderer's.
class KeptScene : public SceneRenderer {
 public:
  bool complete(RenderContext& ctx) override;
  void release() override;
  // The layer drawn whole whenever it changes, never in part, and the translucent cache off
  // (the reference for tests).
  void setWholeLayer(bool on) { wholeLayer_ = on; }
  // How much of the scene a frame draws: the backdrop's gradient alone (its stars come with
  // the next frame), everything with the layer's meshes drawn straight to the screen (no
  // copy), or everything through the layer.
  enum class Part { Backdrop, Straight, Full };
  // Collects the frame's objects, uploads their instances and draws the layer again if it
  // changed. True when the frame may be drawn in parts over the last one: the layer stands
  // as it was and everything over it has screen bounds.
  bool prepare(RenderContext& ctx, Part part);
  // Draws the prepared frame: whole, or only what falls in `clip`, the part numbered `part`
  // of those planStars was given (the scissor is the caller's).
  void draw(RenderContext& ctx, const PixelRect* clip = nullptr, int part = 0);
  // For a frame drawn in parts: grows the parts so that each star lies in one or in none.
  void coverStars(std::vector<PixelRect>& parts) const { starPlan_.cover(parts); }
  // For a frame drawn in parts: which stars each part draws, and which the refresh does.
  void planStars(const std::vector<PixelRect>& parts);
  // Where the frame differs from the last one besides the stars: each item over the layer
  // that is new, gone or drawn otherwise than in the last frame, where it is and where it was.
  void damage(std::vector<PixelRect>& out) const;
  // The quads of the stars the refresh draws (see planStars).
  const std::vector<PixelRect>& refreshedRects() const { return starPlan_.refreshed(); }
  // The layer's depth under whatever is drawn over it within `parts`: once a frame, before
  // the rectangles are drawn in parts.
  void copyLayerDepth(RenderContext& ctx, const std::vector<PixelRect>& parts);
  // Over the last frame's picture: the picture under the planned stars' quads again, and the
  // stars over it. Whatever lies on those stars must be drawn again after.
  void refreshStars(RenderContext& ctx);

 protected:
  size_t drawKeptRun(RenderContext& ctx, const std::vector<Item>& trans, size_t i) override;

 private:
  // How this frame's layer differs from the one drawn: not at all, within layerDamage_ only
  // (meshes moved, came or went under the same view), or as a whole.
  enum class LayerChange { None, Part, Whole };
  LayerChange layerChange(const RenderContext& ctx);
  void drawLayer(RenderContext& ctx, bool inPart);
  // The stars over the layer, masked where it holds the board: all of them, or the planned
  // range `range` (see StarPlan::plan).
  void drawMaskedStars(RenderContext& ctx, int range = -1);
  void drawClipped(RenderContext& ctx, const PixelRect& clip, int part);
  // The screen rectangle (pixels) that the items of `items` may cover (the whole screen when
  // one reaches behind the camera); false when they are empty.
  bool screenBounds(const RenderContext& ctx, const std::vector<Item>& items, PixelRect& out) const;
  // The screen rectangle an item may cover; false (and the whole screen) when it reaches
  // behind the camera.
  bool itemRect(const RenderContext& ctx, const Item& it, PixelRect& out) const;
  // This frame's looks of the items over the layer, and where they differ from the last's.
  void findDamage(RenderContext& ctx);
  // The translucent run this frame blends from transCache_, if any.
  void prepareTransCache(RenderContext& ctx);
  bool buildTransCache(RenderContext& ctx, const Item& first, GLsizei count, GLuint tex, const PixelRect& box);
  bool inCachedRun(const Item& it) const;
  // The layer's depth copy in use: colour writes off, every fragment's depth written.
  void useLayerDepthCopy();

  BoardLayer layer_;
  PixelRect layerRect_;  // where the layer's meshes may show
  bool layered_ = false;  // this frame draws through the layer
  bool wholeLayer_ = false;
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

  Shader maskedStars_, starBack_, layerCopy_, layerDepthCopy_;
  GLint maskedPixel_ = -1, maskedTime_ = -1, maskedLayerArea_ = -1;
  GLint starBackBoard_ = -1, starBackOrigin_ = -1, starBackPixel_ = -1, starBackTime_ = -1, starBackAtlas_ = -1;
  GLint layerCopyBoard_ = -1, layerCopyOrigin_ = -1, layerDepthFlip_ = -1, layerDepthArea_ = -1;
  VertexArray screenQuad_, screenRects_;
  StarPlan starPlan_;
  StarBackdrop starBackdrop_;
  std::vector<PixelRect> depthRects_, wholeScreen_;
  std::vector<float> rectVerts_;  // copyLayerDepth's rectangles, kept so the storage is reused
  std::vector<Item> clipOpaque_, clipTrans_;
  const PixelRect* clip_ = nullptr;  // the part drawItems draws, or none

  TranslucentCache transCache_;
  bool transCacheOk_ = false, useTransCache_ = false;
  MeshUniforms tu_{};  // the translucent layers' shading
  std::vector<uint32_t> transKey_, lastTransKey_;  // this frame's run and the last one's
  GLsizei cachedFirst_ = 0, cachedCount_ = 0;       // its instances, when blended from the cache
  float cachedAlpha_ = 0.0f;

  // How the items over the layer are drawn, this frame's and the last's; where the frame
  // differs from the last besides the stars; the bounds of everything drawn over the layer.
  FrameLooks looks_;
  std::vector<PixelRect> damage_;
  PixelRect movingBounds_;
};

}  // namespace eng::gl
