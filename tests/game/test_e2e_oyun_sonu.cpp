// A whole game to its end against the real score server: the game over hands the result on,
// the score list reports it, and the rows the server sends back are shown with ranks and flags,
// the player's own marked, under the summary of the game.
#include <fstream>
#include <sstream>

#include "online/Web.h"
#include "test_online_support.h"
#include "test_scenario_support.h"

namespace {

std::string oku(const std::string& yol) {
  std::ifstream in(yol);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(OyunSonuUcUca, TheScoreListShowsTheRowsTheServerSentBack) {
  onlinetest::GercekSunucu sunucu;
  ASSERT_TRUE(sunucu.hazir());
  // Three players ahead of us on the board, each result sent as the game sends one: level 1,
  // 60 s.
  eng::engine().settings["server"] = sunucu.adres();
  httplib::Client cli("127.0.0.1", sunucu.port());
  auto get = [&](const std::string& adres) {
    auto r = cli.Get(adres.substr(sunucu.adres().size()));
    return r && r->status == 200;
  };
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(get(velnor::Web::YeniSkorAdresi("rakip-" + std::to_string(i), 1000 * (i + 1), 1, 60)));
  // A twin: the name the server will give us (the fifth player is Oyuncu5) and the score our
  // game makes (2 points, level 1, no time), sent before ours. Only the server can tell the
  // two rows apart.
  ASSERT_TRUE(get(velnor::Web::IsimDegistirAdresi("ikiz", "Oyuncu5")));
  ASSERT_TRUE(get(velnor::Web::YeniSkorAdresi("ikiz", 2, 1, 0)));
  eng::engine().settings.erase("server");

  std::string metin = oku(VELNOR_SCENARIO_DIR "/gameover.txt");
  metin += "server " + sunucu.adres() + "\ndevice-id oyuncu-uc\nlanguage English\nwait-http\nrun 400\n";
  auto res = gametest::runScenario(metin);

  const gametest::Events ev = gametest::eventsOf(res);
  const std::vector<std::string> scenes = ev.scenes(), urls = ev.urls();
  EXPECT_EQ(scenes, (std::vector<std::string>{"Oyun", "SkorListesi"}));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_NE(urls[0].find("/yeniskor?id=oyuncu-uc&puan="), std::string::npos);

  EXPECT_EQ(res.state["scene"], "SkorListesi");
  auto satirlar = res.state["skorListesi"]["satirlar"];
  ASSERT_EQ(satirlar.size(), 5u) << res.state.dump(2);
  // The three others first, then the twin and us, each with its rank; the server knows no
  // country on loopback, so every row carries the picture of the empty code.
  EXPECT_EQ(satirlar[0]["puan"], "3000");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(satirlar[i]["sira"].get<std::string>().rfind(std::to_string(i + 1), 0), 0u) << satirlar[i];
    EXPECT_EQ(satirlar[i]["bayrak"], "000") << satirlar[i];
    EXPECT_EQ(satirlar[i]["sen"], i == 4) << "only our own row is marked: " << satirlar[i];
  }
  EXPECT_EQ(satirlar[3]["isim"], satirlar[4]["isim"]);
  EXPECT_EQ(satirlar[3]["puan"], satirlar[4]["puan"]);
  EXPECT_EQ(res.state["prefs"]["EnIyiSkor"].get<int>(), std::stoi(satirlar[4]["puan"].get<std::string>()));

  // The summary of the game stands under the rows: a first game is a new best.
  EXPECT_TRUE(res.state["panels"]["OyunOzeti"]);
  EXPECT_TRUE(res.state["panels"]["YeniRekor"]);
  EXPECT_EQ(res.state["texts"]["Canvas/OyunOzeti/OzetPuan"], satirlar[4]["puan"]);
  EXPECT_EQ(res.state["texts"]["Canvas/OyunOzeti/OzetPuanBaslik"], "Score");
}
