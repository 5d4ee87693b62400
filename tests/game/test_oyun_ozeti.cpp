// The end of a game and what the device keeps of it: the summary (on the score list, or on
// the menu when the result could not be sent), the statistics file as games add up, the
// statistics screen, a damaged file, and a watched replay that changes nothing.
#include <array>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/Tool.h"
#include "prefs/Istatistikler.h"
#include "test_scenario_support.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using velnor::Istatistik;
using velnor::Istatistikler;

std::string oku(const std::string& yol) {
  std::ifstream in(yol, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void yaz(const std::string& yol, const std::string& metin) { std::ofstream(yol, std::ios::binary) << metin; }

std::string sifirlar(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " 0";
  return s;
}

// Game A: 100 coins; the shop's straight piece is bought (50), the new straight is stood up
// and dropped onto a box in row 6, resting in rows 2 to 5: game over with the 2 points of
// its fast drop, one piece placed, nothing cleared. No server: back to the menu (loaded at
// frame 254, faded in by 284), then `sonra`'s events.
std::string oyunA(const std::string& klasor, const std::string& sonra = "", int kare = 260) {
  return "scene Oyun\nplatform android\ndata-dir " + klasor +
         "\npref int para 100\nrandom 28" + sifirlar(27) +
         "\nboard 6 .X.............\n"
         "at 3 click ParaMenuButon\nat 20 click ParaliCubuk\n"
         "at 90 key-down Up\nat 91 key-up Up\nat 92 key-down Down\nat 93 key-up Down\n" +
         sonra + "wait-http\nrun " + std::to_string(kare) + "\n";
}

// Game B: rows 14 to 17 full but for column 1 and a column of boxes at 5: the straight
// stood up and dropped clears all four (104 points, 14 of fast drop, 4 coins); the next one
// is stood up and turned over the column, the one after it settles on top: game over after
// three pieces.
std::string oyunB(const std::string& klasor) {
  std::string s = "scene Oyun\nplatform android\ndata-dir " + klasor + "\nrandom 28" + sifirlar(27) + "\n";
  for (int r = 1; r < 14; ++r) s += "board " + std::to_string(r) + " .....X.........\n";
  for (int r = 14; r < 18; ++r) s += "board " + std::to_string(r) + " X.XXXXXXXXXXXXX\n";
  s += "at 1 key-down Up\nat 2 key-down Down\nat 3 key-up Down\nat 60 key-down Up\nat 61 key-up Up\n";
  for (int i = 0; i < 4; ++i)
    s += "at " + std::to_string(70 + 10 * i) + " key-down Right\nat " + std::to_string(71 + 10 * i) + " key-up Right\n";
  return s + "at 115 key-down Down\nat 116 key-up Down\nwait-http\nrun 360\n";
}

Istatistik dosyadan(const testsupport::TempDir& klasor) {
  Istatistik s;
  std::string neden;
  EXPECT_TRUE(Istatistikler::Coz(oku(klasor / Istatistikler::kDosyaAdi), s, &neden)) << neden;
  return s;
}

std::string metin(const eng::RunResult& r, const std::string& sonEk) {
  for (auto& [yol, deger] : r.state["texts"].items())
    if (yol.size() >= sonEk.size() && yol.compare(yol.size() - sonEk.size(), sonEk.size(), sonEk) == 0)
      return deger.get<std::string>();
  return "<none>";
}

bool panel(const eng::RunResult& r, const std::string& ad) { return r.state["panels"].value(ad, false); }

TEST(OyunOzeti, GamesAddUpInEveryStatisticAndTheSummaryShowsEachGame) {
  testsupport::TempDir klasor;
  struct Oyun {
    const char* ad;
    std::string metin;
    const char *puan, *cubuk, *sure, *para;
    bool yeniRekor;
  };
  // A first game beats the best of 0; B beats A's; A again is below B's.
  const Oyun oyunlar[] = {{"A", oyunA(klasor.path()), "2", "0", "00:00", "+0", true},
                          {"B", oyunB(klasor.path()), "118", "4", "00:02", "+4", true},
                          {"A again", oyunA(klasor.path()), "2", "0", "00:00", "+0", false}};
  std::vector<Istatistik> sonra;
  for (const Oyun& o : oyunlar) {
    SCOPED_TRACE(o.ad);
    const auto r = gametest::runScenario(o.metin);
    // No server: the score list could not send it, so the menu shows the summary once.
    ASSERT_EQ(r.state["scene"], "Menu") << r.state.dump(1);
    EXPECT_TRUE(panel(r, "OzetPenceresi"));
    EXPECT_TRUE(panel(r, "OyunOzeti"));
    EXPECT_EQ(panel(r, "YeniRekor"), o.yeniRekor);
    EXPECT_EQ(metin(r, "OyunOzeti/OzetPuan"), o.puan);
    EXPECT_EQ(metin(r, "OyunOzeti/OzetCubuk"), o.cubuk);
    EXPECT_EQ(metin(r, "OyunOzeti/OzetSeviye"), "1");
    EXPECT_EQ(metin(r, "OyunOzeti/OzetSure"), o.sure);
    EXPECT_EQ(metin(r, "OyunOzeti/OzetPara"), o.para);
    EXPECT_EQ(metin(r, "OzetKutu/SunucuYokText"), "No connection: the score was not sent.");
    sonra.push_back(dosyadan(klasor));
  }

  struct Deger {
    const char* ne;
    int64_t Istatistik::*alan;
    int64_t a, b, a2;
  };
  const Deger sayilar[] = {
      {"games", &Istatistik::oyunSayisi, 1, 2, 3},          {"lines", &Istatistik::toplamCubuk, 0, 4, 4},
      {"pieces", &Istatistik::parcalar, 1, 4, 5},           {"sum of scores", &Istatistik::toplamPuan, 2, 120, 122},
      {"coins earned", &Istatistik::kazanilanPara, 0, 4, 4}, {"coins spent", &Istatistik::harcananPara, 50, 50, 100},
  };
  for (const Deger& d : sayilar) {
    SCOPED_TRACE(d.ne);
    EXPECT_EQ(sonra[0].*d.alan, d.a);
    EXPECT_EQ(sonra[1].*d.alan, d.b);
    EXPECT_EQ(sonra[2].*d.alan, d.a2);
  }
  const Istatistik& s = sonra[2];
  EXPECT_EQ(s.temizlemeler, (std::array<int64_t, 4>{0, 0, 0, 1}));
  EXPECT_EQ(s.enIyiPuan, 118);
  EXPECT_EQ(s.enIyiSeviye, 1);
  EXPECT_EQ(s.OrtalamaPuan(), 40);
  EXPECT_EQ(s.guclar, (std::map<std::string, int64_t>{{"ParaliCubuk", 2}}));
  ASSERT_EQ(s.sonOyunlar.size(), 3u);
  EXPECT_EQ(s.sonOyunlar[1].puan, 118);
  EXPECT_EQ(s.sonOyunlar[2].tarih.size(), std::string("2027-01-04T14:05:09Z").size());
  // Playing time only runs while the game is not held: B's is longer than A's.
  EXPECT_GT(sonra[1].toplamSure - sonra[0].toplamSure, sonra[0].toplamSure);
  EXPECT_DOUBLE_EQ(s.enUzunOyun, sonra[1].toplamSure - sonra[0].toplamSure);
  EXPECT_DOUBLE_EQ(s.toplamSure, 2 * sonra[0].toplamSure + s.enUzunOyun);

  // The statistics screen shows them, and its chart the three scores, oldest first.
  const auto ekran = gametest::runScenario("scene Istatistik\ndata-dir " + klasor.path() + "\nrun 5\n");
  EXPECT_EQ(ekran.state["scene"], "Istatistik");
  EXPECT_EQ(metin(ekran, "/IstatistikOyun"), "3");
  EXPECT_EQ(metin(ekran, "/IstatistikCubuk"), "4");
  EXPECT_EQ(metin(ekran, "/IstatistikEnIyiSeviye"), "1");
  EXPECT_EQ(metin(ekran, "/IstatistikSure"), velnor::Tool::getZamanStr(static_cast<float>(s.toplamSure)));
  EXPECT_EQ(metin(ekran, "/IstatistikTemizleme"), "0 / 0 / 0 / 1");
  EXPECT_EQ(metin(ekran, "/IstatistikGuclar"), "Bar 2  Dot 0  Quake 0  Clear 0");
  EXPECT_EQ(ekran.state["istatistikGrafik"], (std::vector<int>{2, 118, 2}));
}

TEST(OyunOzeti, TheMenusSummaryWindowTakesEveryTapButNotTheBackKey) {
  // Taps at the centres of the rating button (top right) and of Play, in pixels of the
  // 1080x1920 screen from the bottom left; on the menu alone each one does what it is for.
  struct Dokunus {
    const char* ne;
    const char* yer;
  };
  const Dokunus dokunuslar[] = {{"rating", "990 1830"}, {"play", "540 850"}};
  const auto dokun = [](int kare, const char* yer) {
    return "at " + std::to_string(kare) + " pointer-down " + yer + "\nat " + std::to_string(kare + 2) + " pointer-up " +
           yer + "\n";
  };
  for (const Dokunus& d : dokunuslar) {
    SCOPED_TRACE(d.ne);
    const auto yalniz = gametest::runScenario("scene Menu\n" + dokun(40, d.yer) + "run 100\n");
    EXPECT_TRUE(panel(yalniz, "oylaPanel") || gametest::eventsOf(yalniz).scenes().size() > 1) << "the tap missed";

    testsupport::TempDir klasor;
    const auto r = gametest::runScenario(oyunA(klasor.path(), dokun(300, d.yer), 380));
    EXPECT_EQ(gametest::eventsOf(r).scenes(), (std::vector<std::string>{"Oyun", "SkorListesi", "Menu"}));
    EXPECT_TRUE(panel(r, "OzetPenceresi"));
    EXPECT_FALSE(panel(r, "oylaPanel"));
  }
  // The back key leaves the game at once, as on the menu alone.
  testsupport::TempDir klasor;
  const auto geri = gametest::runScenario(oyunA(klasor.path(), "at 300 key-down Escape\nat 301 key-up Escape\n", 320));
  EXPECT_TRUE(panel(geri, "OzetPenceresi")) << "the window was not showing";
  EXPECT_TRUE(gametest::eventsOf(geri).quit());
  EXPECT_EQ(geri.state["frame"], 300);
}

TEST(OyunOzeti, TheStatisticsScreenIsReachedFromTheMenuAndLeftByBackOrEscape) {
  for (const char* geri : {"click GeriButon", "key-down Escape"}) {
    SCOPED_TRACE(geri);
    testsupport::TempDir klasor;
    const auto r = gametest::runScenario("scene Menu\ndata-dir " + klasor.path() + "\nat 5 click BtnIstatistik\nat 120 " +
                                         geri + "\nrun 200\n");
    EXPECT_EQ(gametest::eventsOf(r).scenes(), (std::vector<std::string>{"Menu", "Istatistik", "Menu"}));
    EXPECT_EQ(metin(r, "/IstatistikButonText"), "Statistics");
    // Nothing was played: no file is written by looking.
    EXPECT_FALSE(fs::exists(klasor / Istatistikler::kDosyaAdi));
  }
  const auto bos = gametest::runScenario("scene Istatistik\nlanguage Turkish\nrun 3\n");
  EXPECT_EQ(metin(bos, "/IstatistikOyun"), "0");
  EXPECT_EQ(metin(bos, "/GrafikBosText"), "Henüz oyun yok");
  EXPECT_EQ(metin(bos, "/IstatistikBaslikText"), "İstatistikler");
  EXPECT_EQ(bos.state["istatistikGrafik"], nlohmann::json::array());
}

TEST(OyunOzeti, AWatchedReplayShowsNoSummaryAndCountsNothing) {
  testsupport::TempDir klasor;
  // A game from its opening rows (a replay starts from those), every piece dropped at once.
  std::string oyun = "scene Oyun\nseed 3\ndata-dir " + klasor.path() + "\n";
  for (int k = 0; k < 20; ++k)
    oyun += "at " + std::to_string(5 + 25 * k) + " key-down Down\nat " + std::to_string(6 + 25 * k) + " key-up Down\n";
  ASSERT_EQ(gametest::runScenario(oyun + "wait-http\nrun 400\n").state["scene"], "Menu");
  const std::string once = oku(klasor / Istatistikler::kDosyaAdi);
  ASSERT_FALSE(once.empty());
  // The score list's watch button plays the best game back to its end, and back to the
  // score list, which (no server) goes on to the menu.
  const auto r = gametest::runScenario("scene SkorListesi\ndata-dir " + klasor.path() +
                                       "\nat 40 click IzleButon\nwait-http\nrun 400\n");
  const auto sahneler = gametest::eventsOf(r).scenes();
  ASSERT_EQ(sahneler, (std::vector<std::string>{"SkorListesi", "Oyun", "SkorListesi", "Menu"}));
  EXPECT_TRUE(gametest::eventsOf(r).logged("replay verified"));
  EXPECT_FALSE(panel(r, "OzetPenceresi"));
  EXPECT_EQ(oku(klasor / Istatistikler::kDosyaAdi), once);
}

TEST(OyunOzeti, ADamagedFileIsMovedAsideAndCountedAfresh) {
  struct Hal {
    const char* ne;
    std::string metin;
    std::string neden = "";  // in the log line as well
  };
  // Well-formed figures, only padded past the file's cap.
  const std::string iri = "{\"version\": 1, \"oyunSayisi\": 3}" + std::string(Istatistikler::kAzamiBoyut, ' ');
  const Hal haller[] = {{"too large", iri, "larger than " + std::to_string(Istatistikler::kAzamiBoyut) + " bytes"},
                        {"not JSON", "{\"version\": 1, \"oyunSayisi\": "},
                        {"a list", "[1, 2]"},
                        {"no version", "{\"oyunSayisi\": 3}"},
                        {"a negative count", "{\"version\": 1, \"oyunSayisi\": -3}"},
                        {"a text for a count", "{\"version\": 1, \"parcalar\": \"9\"}"},
                        {"three clear sizes", "{\"version\": 1, \"temizlemeler\": [1, 2, 3]}"},
                        {"a game that is not one", "{\"version\": 1, \"sonOyunlar\": [{\"puan\": \"x\"}]}"}};
  for (const Hal& h : haller) {
    SCOPED_TRACE(h.ne);
    testsupport::TempDir klasor;
    yaz(klasor / Istatistikler::kDosyaAdi, h.metin);
    const std::string tercihler = "{\"version\": 1, \"ints\": {\"EnIyiSkor\": 700}, \"texts\": {\"DIL\": \"EN\"}}\n";
    yaz(klasor / "prefs.json", tercihler);

    const auto r = gametest::runScenario("scene Istatistik\ndata-dir " + klasor.path() + "\nrun 3\n");
    EXPECT_EQ(metin(r, "/IstatistikOyun"), "0");
    EXPECT_EQ(metin(r, "/IstatistikEnIyiSeviye"), "-");
    std::vector<std::string> kenarda;
    for (const auto& e : fs::directory_iterator(klasor.path()))
      if (e.path().filename().string().rfind("stats.json.damaged-", 0) == 0) kenarda.push_back(e.path().string());
    ASSERT_EQ(kenarda.size(), 1u);
    EXPECT_EQ(oku(kenarda[0]), h.metin) << "kept as it was";
    EXPECT_EQ(oku(klasor / "prefs.json"), tercihler) << "the preferences are not touched";
    EXPECT_TRUE(gametest::eventsOf(r).logged("is damaged ("));
    EXPECT_TRUE(gametest::eventsOf(r).logged(h.neden));

    // The next game counts from nothing, in a new file beside the one kept aside.
    gametest::runScenario(oyunA(klasor.path()));
    EXPECT_EQ(dosyadan(klasor).oyunSayisi, 1);
    EXPECT_EQ(oku(kenarda[0]), h.metin);
  }
}

TEST(OyunOzeti, AFifoInTheFilesPlaceIsKeptAsideUnread) {
  testsupport::TempDir klasor;
  const std::string dosya = klasor / Istatistikler::kDosyaAdi;
  ASSERT_EQ(mkfifo(dosya.c_str(), 0600), 0);
  // Read, it would hold the game until a writer came.
  const auto r = gametest::runScenario(oyunA(klasor.path()));
  EXPECT_TRUE(gametest::eventsOf(r).logged("is damaged (not a regular file"));
  int kenarda = 0;
  for (const auto& e : fs::directory_iterator(klasor.path()))
    if (e.path().filename().string().rfind("stats.json.damaged-", 0) == 0) kenarda += fs::is_fifo(e.path());
  EXPECT_EQ(kenarda, 1);
  ASSERT_TRUE(fs::is_regular_file(dosya));
  EXPECT_EQ(dosyadan(klasor).oyunSayisi, 1);
}

TEST(OyunOzeti, AFileIsNeverGrownPastWhatTheNextStartReads) {
  // Under the cap as read, a long date makes it too long once the game is added and the
  // file laid out again: it stays as it was, and the next start still reads it.
  testsupport::TempDir klasor;
  const std::string uzun = "{\"version\":1,\"oyunSayisi\":1,\"sonOyunlar\":[{\"puan\":5,\"seviye\":1,\"tarih\":\"" +
                           std::string(Istatistikler::kAzamiBoyut - 100, '7') + "\"}]}";
  yaz(klasor / Istatistikler::kDosyaAdi, uzun);
  const auto r = gametest::runScenario(oyunA(klasor.path()));
  EXPECT_TRUE(gametest::eventsOf(r).logged("over the file's cap"));
  EXPECT_EQ(oku(klasor / Istatistikler::kDosyaAdi), uzun);
}

TEST(OyunOzeti, AFileOfANewerVersionIsLeftAsItIs) {
  testsupport::TempDir klasor;
  const std::string yeni = "{\"version\": 2, \"oyunSayisi\": 40}\n";
  yaz(klasor / Istatistikler::kDosyaAdi, yeni);
  const auto r = gametest::runScenario(oyunA(klasor.path()));
  ASSERT_EQ(r.state["scene"], "Menu");
  EXPECT_EQ(oku(klasor / Istatistikler::kDosyaAdi), yeni) << "not ours to judge, nor to write over";
  EXPECT_TRUE(gametest::eventsOf(r).logged("newer version"));
  for (const auto& e : fs::directory_iterator(klasor.path()))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

TEST(OyunOzeti, TheFileReadsBackAsWrittenAndKeepsTheLastFiftyGames) {
  Istatistik s;
  s.oyunSayisi = 7;
  s.toplamSure = 345.25;
  s.toplamCubuk = 61;
  s.temizlemeler = {20, 9, 3, 2};
  s.enIyiPuan = 900;
  s.enIyiSeviye = 3;
  s.toplamPuan = -5;
  s.enUzunOyun = 120.5;
  s.parcalar = 410;
  s.kazanilanPara = 33;
  s.harcananPara = 150;
  s.guclar = {{"Deprem", 1}};
  for (int i = 0; i < 3; ++i) s.sonOyunlar.push_back({100 * i, i + 1, "2027-01-04T00:00:0" + std::to_string(i) + "Z"});
  Istatistik geri;
  std::string neden;
  ASSERT_TRUE(Istatistikler::Coz(Istatistikler::Yazi(s), geri, &neden)) << neden;
  EXPECT_EQ(Istatistikler::Yazi(geri), Istatistikler::Yazi(s));

  // A longer list (written by hand, say) reads as its newest fifty.
  for (int i = 3; i < 60; ++i) s.sonOyunlar.push_back({100 * i, 1, ""});
  ASSERT_TRUE(Istatistikler::Coz(Istatistikler::Yazi(s), geri, &neden)) << neden;
  ASSERT_EQ(geri.sonOyunlar.size(), 50u);
  EXPECT_EQ(geri.sonOyunlar.front().puan, 1000);
  EXPECT_EQ(geri.sonOyunlar.back().puan, 5900);
}

}  // namespace
