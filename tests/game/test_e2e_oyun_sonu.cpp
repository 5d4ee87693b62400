// A whole game to its end against the real score server: the game over hands the result on,
// the score list reports it, and the rows the server sends back are shown with ranks and flags.
#include "engine/platform/Md5.h"
#include "scenes/Scenes.h"
#include "test_online_support.h"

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
  // Three players ahead of us on the board.
  httplib::Client cli("127.0.0.1", std::stoi(sunucu.adres().substr(sunucu.adres().rfind(':') + 1)));
  for (int i = 0; i < 3; ++i) {
    std::string id = "rakip-" + std::to_string(i);
    int puan = 1000 * (i + 1);
    std::string token = eng::md5Hex(id + std::to_string(puan + 60 + 1));
    auto r = cli.Get(("/yeniskor?id=" + id + "&puan=" + std::to_string(puan) + "&sure=60&seviye=1&token=" + token).c_str());
    ASSERT_TRUE(r && r->status == 200);
  }

  velnor::registerScenes();
  eng::setLogEcho(false);
  std::string metin = oku(VELNOR_SCENARIO_DIR "/gameover.txt");
  metin += "server " + sunucu.adres() + "\ndevice-id oyuncu-uc\nlanguage English\nwait-http\nrun 400\n";
  eng::Scenario sc;
  std::string err;
  ASSERT_TRUE(eng::parseScenario(metin, sc, err)) << err;
  auto res = eng::HeadlessRunner().run(sc);

  std::vector<std::string> scenes, urls;
  for (auto& e : res.trace) {
    if (e["kind"] == "scene") scenes.push_back(e["name"]);
    if (e["kind"] == "http") urls.push_back(e["url"]);
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Oyun", "SkorListesi"}));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_NE(urls[0].find("/yeniskor?id=oyuncu-uc&puan="), std::string::npos);

  EXPECT_EQ(res.state["scene"], "SkorListesi");
  auto satirlar = res.state["skorListesi"]["satirlar"];
  ASSERT_EQ(satirlar.size(), 4u) << res.state.dump(2);
  // The three others first, then us, each with its rank; the server knows no country on
  // loopback, so every row carries the picture of the empty code.
  EXPECT_EQ(satirlar[0]["puan"], "3000");
  EXPECT_EQ(satirlar[3]["isim"], "Oyuncu4");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(satirlar[i]["sira"].get<std::string>().rfind(std::to_string(i + 1), 0), 0u) << satirlar[i];
    EXPECT_EQ(satirlar[i]["bayrak"], "000") << satirlar[i];
  }
  EXPECT_EQ(res.state["prefs"]["EnIyiSkor"].get<int>(), std::stoi(satirlar[3]["puan"].get<std::string>()));
}
