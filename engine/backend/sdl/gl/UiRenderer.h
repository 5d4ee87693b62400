#pragma once
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/Shader.h"
#include "engine/backend/sdl/gl/VertexArray.h"
#include "engine/ui/UiRect.h"

namespace eng {
class Button;
class GameObject;
class Image;
class InputField;
class Text;
}  // namespace eng

namespace eng::gl {

// The vertex stage of every interface quad: a unit square placed at uRect (pixels, origin
// bottom-left) on a uScreen-sized target, passing vLocal (0..1 across the quad) and vUv
// (uUv's corners, top row first as pictures are stored).
extern const char* const kUiQuadVertexShader;

// The interface pass, over the 3D picture: every widget with a UiRect in hierarchy order
// (later is on top), group opacity multiplied down the tree, button looks, text through
// SDL_ttf at the exact pixel size, and the caret of a focused input field.
class UiRenderer {
 public:
  bool init(RenderContext& ctx);
  void release();
  // Batches that may be drawn as one joined (fewer draws over the whole frame, the plain
  // path's way); off, a frame drawn in parts draws only the small batches reaching into each
  // rectangle.
  void setJoinBatches(bool on) { joinBatches_ = on; }
  // Lays out the frame's quads and uploads them; `mouse`: where a hovering mouse is (pixels,
  // y up), none for touch or a held button.
  void prepare(RenderContext& ctx, std::optional<glm::vec2> mouse);
  // Draws the prepared quads: all of them, or the batches that reach into `clip` (the scissor
  // is the caller's).
  void draw(RenderContext& ctx, const PixelRect* clip = nullptr);
  // The passes over marked stars: `marks` are the clusters drawn again, `marked` the marked
  // stars' quads (kept by the caller until the passes are done). Cuts the plain-colour
  // batches to those stars for all of them and uploads the pieces once.
  void planMarks(const std::vector<PixelRect>& marks, const std::vector<PixelRect>& marked);
  // Draws the planned marks (disjoint): only where the depth buffer holds 0 (the stars'
  // marks), each batch only where its quads cover a marked star within a mark, under a
  // scissor of its own (the scissor test the caller's). Batch by batch over all the marks:
  // a software rasteriser copies its whole shading state at each change of program or
  // texture, and the marks hold no pixel in common, so their order is free.
  void drawMarks(RenderContext& ctx);
  // For each of `rects` that a quad covers, the bounds of where the quads cover it.
  void overlaps(const std::vector<PixelRect>& rects, std::vector<PixelRect>& out) const;
  // Where this frame's quads differ from the last frame's (in either frame's place).
  const std::vector<PixelRect>& damage() const { return damage_; }

 private:
  // An object with an enabled UiRect, and its components the pass looks at.
  struct Widget {
    GameObject* go;
    ScreenRect rect;
    float alpha;
    const UiRect* ui;
    Image* image;
    Text* text;
    Button* button;
    InputField* field;
  };
  // Appends to widgets_; `parentRect`: the rectangle the object's UiRect is placed in.
  void collect(GameObject& go, float alpha, const ScreenRect& parentRect);
  void drawImage(RenderContext& ctx, const Widget& w, const Image& img, const glm::vec4& tint);
  void drawText(RenderContext& ctx, const Widget& w, const Text& txt, const glm::vec4& tint, bool caret);
  void quad(const ScreenRect& r, const glm::vec4& color, GLuint tex, float radius = 0.0f, float softness = 1.0f,
            float sheen = 0.0f, glm::vec4 uv = {0, 0, 1, 1});

  // Uploads the frame's quads, all at once.
  void submit();
  // Uploads quads (kQuadFloats each) to the vertex buffer of `quads`, four vertices a
  // quad, the index buffer grown to hold them. `corners`: the part of each quad's unit
  // square drawn (x0 y0 x1 y1, four floats a quad); the whole when none.
  void upload(const VertexArray& quads, const std::vector<float>& attributes, const std::vector<float>* corners = nullptr);
  // Draws `count` quads from the one numbered `first` of the bound vertex array.
  static void drawQuads(GLsizei first, GLsizei count);

  // Four programs over one vertex stage; all a quad's look comes in its vertices' attributes.
  struct Program {
    Shader shader;
    GLint screen = -1, z = -1;
    bool build(GlFlavour flavour, const char* name, const char* fragmentBody);
  };
  // A quad's attributes: rectangle, uv corners, colour, shape (radius, softness, sheen); a
  // vertex's: its corner of the unit square, then its quad's.
  static constexpr int kQuadFloats = 4 + 4 + 4 + 3;
  static constexpr int kVertexFloats = 2 + kQuadFloats;
  Program masked_, maskedSolid_, plain_, solid_;
  const Program* bound_ = nullptr;
  VertexArray frameQuads_, pieceQuads_;
  GLuint quadIndices_ = 0;   // in both vertex arrays
  size_t indexedQuads_ = 0;  // how many quads the index buffer holds
  std::vector<float> vertices_;
  // This frame's quads, and the runs of them that share a program and a texture.
  struct Batch {
    const Program* program;
    GLuint tex;
    GLsizei first, count;
    PixelRect bounds;
  };
  // The quads of each plain-colour batch cut to the marked stars' quads in every mark (see
  // planMarks): each piece's quad and its corners in the quad's unit square; where each
  // batch's pieces lie in them, first and count.
  std::vector<float> pieceData_, pieceCorners_;
  std::vector<std::pair<GLsizei, GLsizei>> pieceRanges_;
  std::vector<PixelRect> starCuts_, marks_;
  PixelRect marksBounds_;
  // Whether the pixels of `b` follow from their place alone (no texture, no interpolated
  // value): it may be drawn in pieces then.
  bool cutsPieces(const Batch& b) const { return b.program == &solid_ || b.program == &maskedSolid_; }
  // Every mark's star cuts (disjoint within a mark), a mark's from cutsFrom_[mark] on; the
  // scissors of a picture batch's pieces over one mark.
  std::vector<PixelRect> markCuts_, batchPieces_;
  std::vector<size_t> cutsFrom_;
  const std::vector<PixelRect>* marked_ = nullptr;
  // The batches reaching into `clip` (the scissor the caller's).
  void drawBatches(RenderContext& ctx, const PixelRect* clip);
  // A picture batch over mark `mark`, under scissors of its own (see drawMarks).
  void drawOverMark(const Batch& b, size_t mark);
  // The pass's fixed state, over the marks or not; the program of `b` in use.
  void beginPass(bool marked);
  void use(const Batch& b);
  // Whether `b` over mark `mark` costs less drawn under a scissor a star cut than once over
  // `box` (round all of them); batchPieces_ then holds those scissors.
  bool piecesPay(const Batch& b, size_t mark, const PixelRect& box);
  // Adds to pieceData_ the quads of `b` cut to every mark's star cuts; how many.
  GLsizei starPieces(const Batch& b);
  // A quad as the next frame compares it, besides its attributes: its program, the
  // upload its texture holds, and where it draws.
  struct Drawn {
    const Program* program;
    uint32_t serial;
    PixelRect rect;
  };
  std::vector<Drawn> drawn_, lastDrawn_;
  // Joins batches that may be drawn as one (see joinBatches); the scratch lists are kept so
  // their storage is reused.
  void joinBatches();
  bool joinBatches_ = false;
  bool overlap(const Batch& a, const Batch& b) const;
  std::vector<size_t> leader_;
  std::vector<float> joinedFrame_;
  std::vector<Drawn> joinedDrawn_;
  std::vector<Batch> joinedBatches_;
  std::vector<PixelRect> damage_;
  bool sameAsLast(size_t quad, size_t lastQuad) const;
  // Where the quads of `b` cover `rects` within `clip` (the bounds; empty when nowhere).
  PixelRect coverOf(const Batch& b, const PixelRect& clip, const std::vector<PixelRect>& rects) const;
  void findDamage();
  std::vector<float> frame_, lastFrame_;  // the quads' attributes, this frame's and the last
  std::vector<Batch> batches_;
  std::vector<Widget> widgets_;  // this frame's, kept so the storage is reused
  bool zMarked_ = false;         // what the programs' uZ holds: -1 (true) or 0
  RenderContext* ctx_ = nullptr;
};

}  // namespace eng::gl
