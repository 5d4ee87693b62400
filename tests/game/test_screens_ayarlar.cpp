// The settings screen through the scenario runner.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/platform/Md5.h"
#include "test_scenario_support.h"

namespace {

// The server answers every request with an empty object, or is away.
gametest::ScreenRun run(const std::string& script, bool serverUp = true) {
  return gametest::runScreen(script, serverUp ? "{}" : "");
}

}  // namespace

TEST(Ayarlar, EnglishCaptionsThenTurkishAfterSavingTheTurkishChoice) {
  auto shown = run("scene Ayarlar\nlanguage English\nrun 3\n");
  auto& t = shown.res.state["texts"];
  EXPECT_EQ(t["Canvas/BaslikText"], "Settings");
  EXPECT_EQ(t["Canvas/IsimText"], "Name:");
  EXPECT_EQ(t["Canvas/TersCevirText"], "Invert Controls:");
  EXPECT_EQ(t["Canvas/KontrolButonText"], "Control Buttons:");
  EXPECT_EQ(t["Canvas/DilText"], "Language:");
  EXPECT_EQ(t["Canvas/BtnKaydet/KaydetBtnText"], "Save");
  EXPECT_EQ(t["Canvas/BtnGeri/GeriText"], "Back");
  EXPECT_EQ(t["Canvas/Isim/IsimAlanText"], "");  // no login answer in this run

  // Turkish, a name with the characters that need encoding, save: the preferences are
  // written at once, the name goes out 1 s later, the screen reloads in Turkish.
  auto saved = run(
      "scene Ayarlar\nlanguage English\ndevice-id dev-9\nserver http://127.0.0.1:1\n"
      "at 40 click BtnTR\nat 41 type Isim Ali & Veli #1\nat 42 click BtnKontrol\nat 43 click BtnKaydet\nrun 150\n");
  auto& p = saved.res.state["prefs"];
  EXPECT_EQ(p["DIL"], "TR");
  EXPECT_EQ(p["KONTROL"], 1);
  EXPECT_EQ(p["TERS"], "NORMAL");
  ASSERT_EQ(saved.urls.size(), 1u);
  EXPECT_EQ(saved.urls[0], "http://127.0.0.1:1/isimdegistir?id=dev-9&isim=Ali%20%26%20Veli%20%231&token=" +
                               eng::md5Hex("dev-9Ali & Veli #1"));
  EXPECT_EQ(saved.scenes, (std::vector<std::string>{"Ayarlar", "Ayarlar"}));
  auto& after = saved.res.state["texts"];
  EXPECT_EQ(after["Canvas/BaslikText"], "Ayarlar");
  EXPECT_EQ(after["Canvas/Isim/IsimAlanText"], "Ali & Veli #1");  // kept for the run
}

TEST(Ayarlar, BackAndEscapeDropChangesAndAFailedNameStillReloads) {
  for (const char* leave : {"at 45 click BtnGeri", "at 45 key-down Escape"}) {
    auto r = run(std::string("scene Ayarlar\nat 40 click BtnKontrolTers\nat 41 click BtnKontrol\n") + leave + "\nrun 120\n");
    EXPECT_EQ(r.res.state["prefs"]["TERS"], "NORMAL") << leave;
    EXPECT_EQ(r.res.state["prefs"].count("KONTROL"), 0u) << leave;
    ASSERT_EQ(r.scenes.size(), 2u) << leave;
    EXPECT_EQ(r.scenes[1], "Menu");
  }
  // Flipping inverted controls twice, then saving with the server away.
  auto r = run("scene Ayarlar\nat 40 click BtnKontrolTers\nat 41 click BtnKontrolTers\nat 42 click BtnKaydet\nrun 150\n",
               false);
  EXPECT_EQ(r.res.state["prefs"]["TERS"], "NORMAL");
  EXPECT_EQ(r.scenes, (std::vector<std::string>{"Ayarlar", "Ayarlar"}));
  EXPECT_EQ(std::count(r.cues.begin(), r.cues.end(), "tik"), 3);
}

TEST(Ayarlar, TheNameKeepsEveryEditInOrderAndStopsAtThirtyTwoCharacters) {
  // Typed fast: a slip, Backspace and the next letters in one frame; then more than fits,
  // with a tab among it.
  auto r = run(
      "scene Ayarlar\nlanguage English\ndevice-id dev-9\nserver http://127.0.0.1:1\n"
      "at 40 click Isim\nat 41 text Zeyne\nat 42 key-down Backspace\nat 42 text ep\nat 43 key-up Backspace\n"
      "at 44 text ŞĞ\tWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\nat 45 click BtnKaydet\nrun 150\n");
  const std::string name = "ZeynepŞĞ" + std::string(24, 'W');
  ASSERT_EQ(r.urls.size(), 1u);
  EXPECT_EQ(r.urls[0], "http://127.0.0.1:1/isimdegistir?id=dev-9&isim=Zeynep%C5%9E%C4%9E" + std::string(24, 'W') +
                           "&token=" + eng::md5Hex("dev-9" + name));
  EXPECT_EQ(r.res.state["texts"]["Canvas/Isim/IsimAlanText"], name);
}
