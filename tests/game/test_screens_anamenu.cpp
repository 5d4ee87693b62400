// The main menu through the scenario runner: captions, best score, the leaders from the
// login answer, the buttons and Escape.
#include <algorithm>

#include <gtest/gtest.h>

#include "test_scenario_support.h"

using gametest::runScreen;

namespace {

const char* kIkiOyuncu =
    R"({"isim":"Oyuncu7","enIyiler":[{"sira":1,"puan":900,"isim":"Ayşe","ulke":"TR"},)"
    R"({"sira":2,"puan":450,"isim":"Bob","ulke":"US"}]})";

}  // namespace

TEST(AnaMenu, EnglishCaptionsBestScoreAndTheLeadersThatCame) {
  auto r = runScreen(
      "scene Menu\nlanguage English\ndevice-id dev-1\nserver http://127.0.0.1:1\npref int EnIyiSkor 1234\nrun 5\n",
      kIkiOyuncu);
  auto& t = r.res.state["texts"];
  EXPECT_EQ(t["Canvas/BtnOyna/OynaButonText"], "Play");
  EXPECT_EQ(t["Canvas/BtnSkorListesi/SkorListesiText"], "Score List");
  EXPECT_EQ(t["Canvas/BtnAyarlar/AyarButonText"], "Settings");
  EXPECT_EQ(t["Canvas/BtnCikis/CikisButonText"], "Quit");
  EXPECT_EQ(t["Canvas/BtnReklamIzle/VideoIzleText"], "Watch Video");
  EXPECT_EQ(t["Canvas/EnIyiSkorText"], "Best Score:");
  EXPECT_EQ(t["Canvas/EnIyiSkor"], "1234");
  // Two players fill rows 1 and 2; row 3 keeps its layout text.
  EXPECT_EQ(t["Canvas/Liderler/Lider1/Isim1"], "Ayşe");
  EXPECT_EQ(t["Canvas/Liderler/Lider1/Puan1"], "900");
  EXPECT_EQ(t["Canvas/Liderler/Lider2/Isim2"], "Bob");
  EXPECT_EQ(t["Canvas/Liderler/Lider3/Isim3"], "-");
  ASSERT_EQ(r.urls.size(), 1u);
  EXPECT_EQ(r.urls[0], "http://127.0.0.1:1/giris?id=dev-1");
  std::string version = t["Canvas/VersiyonText"];
  EXPECT_EQ(version.rfind("Versiyon: ", 0), 0u);
  EXPECT_NE(version.find("\r\n"), std::string::npos);
}

// The player's coins show on the menu.
TEST(AnaMenu, ShowsThePlayersCoins) {
  auto r = runScreen("scene Menu\nlanguage English\npref int para 275\nrun 3\n");
  EXPECT_EQ(r.res.state["texts"]["Canvas/ParaGosterge/paraText"], "275");
}

TEST(AnaMenu, TurkishLayoutStaysAndNoAnswerChangesNothing) {
  auto r = runScreen("scene Menu\nlanguage Turkish\nrun 5\n");
  auto& t = r.res.state["texts"];
  EXPECT_EQ(t["Canvas/BtnOyna/OynaButonText"], "Oyna");
  EXPECT_EQ(t["Canvas/EnIyiSkorText"], "En İyi Skor:");
  EXPECT_EQ(t["Canvas/EnIyiSkor"], "0");  // fresh install
  EXPECT_EQ(t["Canvas/Liderler/Lider1/Isim1"], "-");
  EXPECT_EQ(r.res.state["prefs"]["DIL"], "TR");
}

TEST(AnaMenu, AScenarioThatNamesNoServerHasNone) {
  // The stand-in would answer; with no server line nothing is asked of anyone.
  auto r = runScreen("scene Menu\nlanguage English\ndevice-id dev-1\nrun 5\n", kIkiOyuncu);
  EXPECT_TRUE(r.urls.empty());
  EXPECT_NE(std::find(r.logs.begin(), r.logs.end(), "no score server"), r.logs.end());
  EXPECT_EQ(r.res.state["texts"]["Canvas/Liderler/Lider1/Isim1"], "-");
}

TEST(AnaMenu, ButtonsLeadOnAndEscapeQuits) {
  struct Case { const char* button; const char* log; const char* scene; };
  for (auto c : {Case{"BtnOyna", "OYNA", "Oyun"}, Case{"BtnSkorListesi", "SKOR LİSTESİ", "SkorListesi"},
                 Case{"BtnAyarlar", "AYARLAR", "Ayarlar"}}) {
    // The menu fades in for 0.5 s; a click after that fades out and loads the scene.
    auto r = runScreen(std::string("scene Menu\nat 40 click ") + c.button + "\nrun 120\n");
    EXPECT_NE(std::find(r.logs.begin(), r.logs.end(), c.log), r.logs.end()) << c.button;
    EXPECT_NE(std::find(r.cues.begin(), r.cues.end(), "tik"), r.cues.end()) << c.button;
    ASSERT_GE(r.scenes.size(), 2u) << c.button;  // the score list may go back when the server is away
    EXPECT_EQ(r.scenes[1], c.scene);
  }
  auto quitBtn = runScreen("scene Menu\nat 3 click BtnCikis\nrun 10\n");
  EXPECT_TRUE(quitBtn.quit);
  EXPECT_NE(std::find(quitBtn.logs.begin(), quitBtn.logs.end(), "ÇIKIŞ"), quitBtn.logs.end());
  auto esc = runScreen("scene Menu\nat 3 key-down Escape\nrun 10\n");
  EXPECT_TRUE(esc.quit);
  EXPECT_TRUE(esc.cues.empty());  // no cue, no confirmation
  EXPECT_EQ(esc.res.state["frame"], 3);
}
