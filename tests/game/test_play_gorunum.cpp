// What the player sees of the ring through the game's camera: the falling piece has the
// shape its preview shows (not its mirror image), and a Sol turn carries the ring's front to
// the left of the screen, so the piece slides right across it as with the right arrow key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "scenes/Builders.h"
#include "test_play_support.h"

namespace {

class OyunGorunum : public playtest::PlayTest {
 protected:
  // Screen x (pixels) of the middle of a box's outer face, taken at one height for every box:
  // the camera looks down at the ring, so a column's boxes lower down stand nearer the middle.
  float screenX(const eng::GameObject& box) {
    auto* cam = eng::Camera::main();
    auto& e = eng::engine();
    glm::vec4 w = box.transform().localToWorld() * glm::vec4(0.0f, -velnor::kHalkaYaricapi, 0.0f, 1.0f);
    w.y = 10.0f;
    float aspect = static_cast<float>(e.screenWidth) / static_cast<float>(e.screenHeight);
    glm::vec4 c = cam->projection(aspect) * cam->view() * w;
    return (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(e.screenWidth);
  }

  // The piece's shown boxes as a 4x4 picture, columns in screen order left to right.
  std::string pieceOnScreen() {
    struct Cell { int row; float x; };
    std::vector<Cell> cells;
    auto& grid = piece()->NesneKutulari;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (auto* g = grid.getNesne(c, r))
          if (auto* m = g->getComponent<eng::MeshRenderer>(); m && m->enabled) cells.push_back({r, screenX(*g)});
    std::vector<float> xs;
    for (auto& c : cells) xs.push_back(c.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end(), [](float a, float b) { return std::fabs(a - b) < 2.0f; }), xs.end());
    std::string pic(16, '.');
    for (auto& c : cells) {
      int col = 0;
      while (col + 1 < static_cast<int>(xs.size()) && xs[col + 1] <= c.x + 1.0f) ++col;
      pic[c.row * 4 + col] = 'X';
    }
    return pic;
  }
};

TEST_F(OyunGorunum, ThePieceOnScreenHasItsPreviewsShape) {
  start({"L", "L"});
  // L lies as "XXX." over "..X.", as its preview shows it; the mirror would put the lower box
  // under the left end.
  EXPECT_EQ(pieceOnScreen(), "........XXX...X.");
}

TEST_F(OyunGorunum, SolTurnsTheFrontToTheLeft) {
  start({"Kare", "Kare"}, {{17, "X.............."}});
  auto* box = map().Kutular.getNesne(0, 17);
  ASSERT_NE(box, nullptr);
  const float before = screenX(*box);
  map().Kaydir(velnor::ParmakKaydirmaYonu::Sol);
  frames(20);
  EXPECT_LT(screenX(*box), before - 20.0f);
}

}  // namespace
