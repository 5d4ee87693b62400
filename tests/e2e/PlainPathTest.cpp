// The plain path, the one every GPU and the browser take (whole frames, on a GPU multisampled
// and resolved into the window), run here on the software rasteriser: each scene looks as on
// the kept path, and a steady game frame stays within its draw calls.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameCompare.h"
#include "GameSceneRun.h"

namespace {

using eng::gl::RenderPath;

struct Shot {
  std::vector<uint8_t> pixels;
  int samples = -1;
  int w = 0, h = 0;
};

// Frame 40 of `scene` (everything has come in by then) on `path` with `samples`.
Shot shoot(const std::string& scene, RenderPath path, int samples) {
  constexpr int kFrame = 40;
  Shot s;
  EXPECT_EQ(e2e::runGameScene("plain-" + scene, scene, kFrame + 1,
                              [&](int f, const eng::gl::FrameDraws& d) {
                                if (f != kFrame) return;
                                s.w = eng::engine().screenWidth, s.h = eng::engine().screenHeight;
                                s.pixels = e2e::framePixels(s.w, s.h);
                                s.samples = d.samples;
                              },
                              false, {}, path, samples),
            0)
      << scene;
  return s;
}

TEST(PlainPath, EachSceneLooksAsOnTheKeptPathMultisampledOrNot) {
  for (const std::string scene : {"Menu", "Oyun", "SkorListesi", "Ayarlar"}) {
    SCOPED_TRACE(scene);
    const Shot kept = shoot(scene, RenderPath::Kept, 0);
    const Shot plain = shoot(scene, RenderPath::Plain, 0);
    const Shot msaa = shoot(scene, RenderPath::Plain, 4);
    ASSERT_FALSE(kept.pixels.empty());
    EXPECT_EQ(kept.samples, 0);
    EXPECT_EQ(plain.samples, 0);
    EXPECT_EQ(msaa.samples, 4);
    // Without multisampling, pixel for pixel but a few (the board's edge texels blend over
    // the backdrop's stars on the plain path, the kept layer holds none under the board).
    const auto d = e2e::comparePixels(plain.pixels, kept.pixels, 8);
    EXPECT_LE(d.over, 100) << "largest difference " << d.worst;
    // Multisampled, every edge covers its pixels otherwise: alike in each 16 x 16 tile's
    // mean colour (a missing text, box or panel moves its tiles by tens of levels).
    const auto tiles = [](const Shot& s) { return e2e::tileMeans(s.pixels.data(), s.w, s.h, 3, 16); };
    const auto t = e2e::worstTile(tiles(msaa), tiles(kept));
    EXPECT_LT(t.worst, 8.0) << "tile " << t.where;
    // ... and not the same picture: the board's edges are smoothed.
    if (scene == "Oyun") {
      EXPECT_GT(e2e::comparePixels(msaa.pixels, kept.pixels, 8).over, 1000);
    }
  }
}

TEST(PlainPath, ASteadyGameFrameMultisampledTakesAtMost30DrawCalls) {
  std::vector<eng::gl::FrameDraws> frames;
  EXPECT_EQ(e2e::runGameScene("plain-draws", "Oyun", 180, [&](int, const eng::gl::FrameDraws& d) { frames.push_back(d); }, false,
                              {}, RenderPath::Plain, 4),
            0);
  ASSERT_EQ(frames.size(), 180u);
  for (size_t f = 120; f < frames.size(); ++f) {
    const auto& d = frames[f];
    EXPECT_EQ(d.samples, 4);
    EXPECT_EQ(d.regions, 0) << "frame " << f;
    EXPECT_EQ(d.layerMeshes + d.keptLayers, 0) << "frame " << f;
    // The board's boxes one instanced draw a texture, the interface a draw a batch.
    EXPECT_LE(d.total(), 30) << "frame " << f << ": meshes " << d.sceneMeshes << ", interface " << d.ui << ", other "
                             << d.sceneOther;
  }
}

}  // namespace
