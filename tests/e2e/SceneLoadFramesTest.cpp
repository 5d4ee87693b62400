// The game scene loaded from the main menu in the real window: no frame shows it as built,
// before its set-ups have hidden the pause menu, the shop and the control buttons and written
// the coin count; the first picture drawn of it is already the set-up one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameSceneRun.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "prefs/Tercihler.h"

namespace {

bool active(const char* name) {
  eng::GameObject* g = eng::find(name);
  return g && g->activeInHierarchy();
}

TEST(SceneLoadFrames, TheGameSceneIsFirstDrawnAsItsSetUpsLeaveIt) {
  int loadedAt = -1, drawnOfGame = 0;
  std::vector<std::string> shown;  // what a drawn frame of the game scene showed that it should not
  EXPECT_EQ(e2e::runGameScene(
                "scene-load", "Menu", 240,
                [&](int f, const eng::gl::FrameDraws& d) {
                  if (eng::engine().sceneName() != "Oyun") return;
                  if (loadedAt < 0) loadedAt = f;
                  if (d.total() == 0 || f > loadedAt + 4) return;
                  ++drawnOfGame;
                  const std::string at = " at frame " + std::to_string(f - loadedAt);
                  for (const char* panel : {"BekleMenu", "ParaMenu", "Sol", "Sag", "Indir", "Dondur"})
                    if (active(panel)) shown.push_back(std::string(panel) + at);
                  eng::GameObject* para = eng::find("paraText");
                  const std::string coins = std::to_string(velnor::Tercihler::Para());
                  if (para && para->getComponent<eng::Text>()->text != coins)
                    shown.push_back("coins " + para->getComponent<eng::Text>()->text + " of " + coins + at);
                },
                false,
                [](int f) {
                  if (f == 60)
                    if (eng::GameObject* g = eng::find("BtnOyna")) eng::engine().clickObject(*g);
                }),
            0);
  ASSERT_GE(loadedAt, 0) << "the game scene did not load";
  EXPECT_GE(drawnOfGame, 3);
  EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
}

}  // namespace
