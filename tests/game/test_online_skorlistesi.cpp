// The score list screen through the scenario runner: both modes, both languages, the rows
// and flags the server sent, the ways back to the main menu.
#include <algorithm>

#include "engine/ui/Text.h"
#include "online/CoreExtensions.h"
#include "online/GUI_SkorListesi.h"
#include "scenes/Scenes.h"
#include "test_online_support.h"
#include "test_scenario_support.h"
#include "tests/support/LoopbackSockets.h"

using gametest::eventsOf;
using namespace onlinetest;
using velnor::GUI_SkorListesi;

namespace {

// Score 1234, level 3, time 95: the token signs 1234 + 95 + 3.
const char* kSonuc = "1234 3 95";
// Full object paths, since that is how the texts in the run result are keyed; a renamed object in
// the scene has to be renamed here too.
const char* kBaslik = "Canvas/SkorListesiBaslikText";
const char* kGeriYazi = "Canvas/AnaMenuButon/AnaMenuBtnText";

// Rows count from 1 here, while `paneller` counts from 0: satirYolu(3, "IsimText") is
// "Canvas/Liste/Sira3Panel/IsimText".
std::string satirYolu(int n, const char* cocuk) {
  return "Canvas/Liste/Sira" + std::to_string(n) + "Panel/" + cocuk;
}

// The pieces join into one string without a line break, because the tests also expect the whole
// body as a single log line. The last country is empty on purpose: such a row gets picture 000,
// which differs from having no picture.
const char* kUcSatir =
    R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"},)"
    R"({"sira":2,"puan":850,"isim":"Bora","ulke":"US"},)"
    R"({"sira":3,"puan":10,"isim":"Cem","ulke":""}])";

// The ranks start at 41, so a screen that printed its own row number instead of the server's
// `sira` would show "1." where "41." is expected.
const char* kBesSatir =
    R"([{"sira":41,"puan":500,"isim":"A","ulke":"UK"},{"sira":42,"puan":400,"isim":"B","ulke":"ZV"},)"
    R"({"sira":43,"puan":300,"isim":"Ben","ulke":"TR"},{"sira":44,"puan":200,"isim":"D","ulke":"GB"},)"
    R"({"sira":45,"puan":100,"isim":"E","ulke":"AD"}])";

// Each test writes a scenario, runs it to its last frame and then judges the returned state and
// events; nothing is checked while the scene is still running.
class SkorListesiEkrani : public ::testing::Test {
 protected:
  void SetUp() override {
    velnor::registerScenes();
    // The echo setting outlives the test, so TearDown has to switch it on again.
    eng::setLogEcho(false);
  }
  void TearDown() override { eng::setLogEcho(true); }

  // A run of the score list scene against `sunucu`; `sonuc` ("score level time") opens it
  // in game-result mode.
  eng::RunResult calistir(const std::string& sunucu, const std::string& dil, const std::string& sonuc, int kare,
                          const std::string& ek = "", const std::string& cihaz = "ekran-cihazi", bool bekle = true) {
    std::string metin = "scene SkorListesi\nserver " + sunucu + "\ndevice-id " + cihaz + "\npref str DIL " + dil + "\n";
    // The test with the silent listener leaves this out, because it looks at the screen while the
    // request is still open.
    if (bekle) metin += "wait-http\n";
    // Without this line the scene opens in best-scores mode, so an empty `sonuc` selects the mode
    // as well.
    if (!sonuc.empty()) metin += "game-result " + sonuc + "\n";
    // `ek` is put directly in front of "run", so it must be empty or end with a line break;
    // otherwise its last command and "run" would merge into one line.
    metin += ek + "run " + std::to_string(kare) + "\n";
    return gametest::runScenario(metin);
  }

  // Joins the rank text, which already ends in a dot, with the picture code: rank "1." and picture
  // "222" give "1.222". A null flag, meaning no picture, becomes "-", as in "44.-".
  static std::vector<std::string> satirKodlari(const eng::RunResult& r) {
    std::vector<std::string> out;
    for (auto& s : r.state["skorListesi"]["satirlar"])
      out.push_back(s["sira"].get<std::string>() + (s["bayrak"].is_null() ? "-" : s["bayrak"].get<std::string>()));
    return out;
  }
  static bool yildizGorunur(const eng::RunResult& r) { return r.state["skorListesi"]["yildiz"].get<bool>(); }
  // Whether `beklenen` appear in the log in this order (other lines may come between).
  static bool sirayla(const std::vector<std::string>& gunluk, const std::vector<std::string>& beklenen) {
    // `i` is the index of the next expected line and moves on by at most one per log line. With
    // the log A, X, B and the expected A, B it goes 1, 1, 2 and the result is true. Lines are
    // compared whole, and an empty expectation always holds.
    std::size_t i = 0;
    for (auto& l : gunluk)
      if (i < beklenen.size() && l == beklenen[i]) ++i;
    return i == beklenen.size();
  }

  // As a member it sets the asset root before SetUp runs and puts the old one back after TearDown,
  // so the flag manifest is in place for every run of the scene.
  BayrakKlasoru bayraklar;
};

TEST_F(SkorListesiEkrani, BestScoresShowTheServersRowsWithFlagsAndTheStar) {
  BetikSunucu betik;
  betik.cevapla("/", 200, kUcSatir);
  const auto r = calistir(betik.adres(), "TR", "", 60);
  const auto& t = r.state["texts"];
  EXPECT_EQ(r.state["scene"], "SkorListesi");
  EXPECT_EQ(t[kBaslik], "Skor Listesi") << "the Turkish layout keeps its best-scores title";
  EXPECT_EQ(t[kGeriYazi], "Ana Menü");
  EXPECT_EQ(t[satirYolu(1, "SiraText")], "1.");
  EXPECT_EQ(t[satirYolu(1, "IsimText")], "Ada");
  EXPECT_EQ(t[satirYolu(1, "PuanText")], "900");
  EXPECT_EQ(t[satirYolu(3, "IsimText")], "Cem");
  // The run result lists no text for a hidden row, so the absent key is the proof.
  EXPECT_FALSE(t.contains(satirYolu(4, "SiraText"))) << "rows without an entry stay hidden";
  EXPECT_EQ(satirKodlari(r), (std::vector<std::string>{"1.222", "2.230", "3.000"}));
  EXPECT_TRUE(yildizGorunur(r));
  // Comparing the whole list also shows that the address was used once, and that best scores are
  // asked for at the bare base address without a path.
  EXPECT_EQ(eventsOf(r).urls(), std::vector<std::string>{betik.adres()});
  EXPECT_TRUE(sirayla(eventsOf(r).logs(), {"ANAMENU BUTON", "EKRAN GÖSTER", "SKOR LİSTESİ", "SSIRALAMA DÜZENİ",
                                            kUcSatir, "EN İYİLER ALINDI"}));
}

TEST_F(SkorListesiEkrani, GameResultIsReportedAndShowsTheServersRanks) {
  BetikSunucu betik;
  // "/" has no scripted answer here, so a best-scores request made by mistake would get a 404 and
  // also show up in `hedefler`.
  betik.cevapla("/yeniskor", 200, kBesSatir);
  const auto r = calistir(betik.adres(), "TR", kSonuc, 60);
  const auto& t = r.state["texts"];
  EXPECT_EQ(t[kBaslik], "Oyun Bitti");
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(t[satirYolu(n, "SiraText")], std::to_string(40 + n) + ".");
  EXPECT_EQ(t[satirYolu(3, "IsimText")], "Ben");
  EXPECT_FALSE(t.contains(satirYolu(6, "SiraText")));
  // "GB" is not in the table: its row gets no picture.
  EXPECT_EQ(satirKodlari(r), (std::vector<std::string>{"41.229", "42.246", "43.222", "44.-", "45.001"}));
  EXPECT_TRUE(yildizGorunur(r));
  // The signed text is the device id followed directly by the sum in decimal, not by the three
  // values one after another.
  const std::string token = velnor::CoreExtensions::ToMd5("ekran-cihazi1332");
  // The scenario gives score, level, time, but the address carries score, time, level; 95 and 3 in
  // swapped places would fail here.
  EXPECT_EQ(betik.hedefler(),
            std::vector<std::string>{"/yeniskor?id=ekran-cihazi&puan=1234&sure=95&seviye=3&token=" + token});
  EXPECT_TRUE(sirayla(eventsOf(r).logs(), {"ANAMENU BUTON", "EKRAN GÖSTER", "OYUN SONUCU", "SSIRALAMA DÜZENİ",
                                            kBesSatir, "OYUN SONUCU ALINDI"}));
}

TEST_F(SkorListesiEkrani, CaptionsInBothLanguages) {
  BetikSunucu betik;
  betik.cevapla("/", 200, kUcSatir);
  betik.cevapla("/yeniskor", 200, kUcSatir);
  struct Durum {
    const char* dil;
    bool sonuc;
    const char* baslik;
    const char* geri;
  };
  // Turkish best scores are left out because the first test of this fixture already checks those
  // captions.
  for (const Durum& d : {Durum{"EN", false, "Best Scores", "Back"}, Durum{"EN", true, "Game Over", "Back"},
                         Durum{"TR", true, "Oyun Bitti", "Ana Menü"}}) {
    SCOPED_TRACE(std::string(d.dil) + (d.sonuc ? " result" : " best"));
    const auto r = calistir(betik.adres(), d.dil, d.sonuc ? kSonuc : "", 30);
    EXPECT_EQ(r.state["texts"][kBaslik], d.baslik);
    EXPECT_EQ(r.state["texts"][kGeriYazi], d.geri);
    const auto gunluk = eventsOf(r).logs();
    // The language line is logged once in an English run and not at all in a Turkish one, whose
    // layout already has its captions.
    EXPECT_EQ(std::count(gunluk.begin(), gunluk.end(), "DİL AYARLARI"), std::string(d.dil) == "EN" ? 1 : 0);
  }
}

TEST_F(SkorListesiEkrani, WhileWaitingOnlyTheTitleAndTheBackButtonShow) {
  testsupport::SilentListener sessiz;
  for (bool sonuc : {false, true}) {
    SCOPED_TRACE(sonuc);
    const auto r = calistir(sessiz.base(), "TR", sonuc ? kSonuc : "", 10, "", "ekran-cihazi", false);
    EXPECT_EQ(r.state["scene"], "SkorListesi");
    std::vector<std::string> yollar;
    for (auto& [yol, metin] : r.state["texts"].items()) yollar.push_back(yol);
    // The paths are expected in sorted order, "Canvas/AnaMenuButon" before
    // "Canvas/SkorListesiBaslikText". Comparing the full list means that a row text shown too
    // early fails as well.
    EXPECT_EQ(yollar, (std::vector<std::string>{kGeriYazi, kBaslik}));
    EXPECT_TRUE(r.state["skorListesi"]["satirlar"].empty());
    EXPECT_FALSE(yildizGorunur(r));
  }
}

TEST_F(SkorListesiEkrani, NoServerOrNoRowsGoesBackToTheMenu) {
  struct Durum {
    const char* ad;
    bool sonuc;
    int status;  // 0: nothing listens
    const char* govde;
    bool menuye;
  };
  // The two modes part on an empty list: best scores leave for the menu, while a game result stays
  // and shows its star. A refused connection or an error status leads to the menu in both modes,
  // and a 200 answer that cannot be read as a list leaves the screen waiting.
  const Durum durumlar[] = {
      {"best, empty list", false, 200, "[]", true},
      {"best, refused connection", false, 0, "", true},
      {"best, error status", false, 500, kUcSatir, true},
      {"result, refused connection", true, 0, "", true},
      {"result, error status", true, 503, kUcSatir, true},
      {"result, empty list shows the star", true, 200, "[]", false},
      {"result, unreadable answer keeps waiting", true, 200, "{bozuk", false},
      {"best, empty body keeps waiting", false, 200, "", false},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Declared outside the `if` so that a started server lives until the run is over. With status
    // 0 it stays empty and the address keeps pointing at a closed port.
    std::optional<BetikSunucu> betik;
    std::string adres = "http://127.0.0.1:" + std::to_string(testsupport::closedPort());
    if (d.status != 0) {
      betik.emplace();
      betik->cevapla("/", d.status, d.govde);
      betik->cevapla("/yeniskor", d.status, d.govde);
      adres = betik->adres();
    }
    // 150 frames instead of 60, because the menu must have loaded before the run ends for `loaded`
    // to be true.
    const auto r = calistir(adres, "TR", d.sonuc ? kSonuc : "", 150);
    EXPECT_EQ(eventsOf(r).loaded("Menu"), d.menuye);
    if (!d.menuye) {
      EXPECT_EQ(r.state["scene"], "SkorListesi");
      EXPECT_TRUE(r.state["skorListesi"]["satirlar"].empty()) << "a refusal is never shown as rows";
      // Among the cases that stay on the screen, the star belongs to the readable empty list;
      // "{bozuk" and the empty body must not show it.
      EXPECT_EQ(yildizGorunur(r), std::string(d.govde) == "[]");
    }
  }
}

TEST_F(SkorListesiEkrani, BackButtonAndEscapeLeaveForTheMenuWithAClick) {
  BetikSunucu betik;
  betik.cevapla("/", 200, kUcSatir);
  // The input comes at frame 20, long after the answer has landed, so leaving is tested from a
  // filled list. The key is released one frame later, and each command ends with the line break
  // `calistir` needs.
  for (const std::string olay : {"at 20 key-down Escape\nat 21 key-up Escape\n", "at 20 click AnaMenuButon\n"}) {
    SCOPED_TRACE(olay);
    const auto r = calistir(betik.adres(), "TR", "", 120, olay);
    EXPECT_TRUE(eventsOf(r).loaded("Menu"));
    const auto gunluk = eventsOf(r).logs();
    // Exactly one line: a key held over a frame must not trigger the way back twice.
    EXPECT_EQ(std::count(gunluk.begin(), gunluk.end(), "GERİ"), 1);
    const bool tik = eventsOf(r).played("tik");
    EXPECT_TRUE(tik) << "the button click cue plays";
  }
}

TEST_F(SkorListesiEkrani, GameEndedAgainstTheRealServerShowsItsRowsAndRanks) {
  GercekSunucu sunucu;
  ASSERT_TRUE(sunucu.hazir());
  // An empty board has no best scores: back to the menu.
  EXPECT_TRUE(eventsOf(calistir(sunucu.adres(), "TR", "", 150)).loaded("Menu"));
  // The result of this run is not looked at; it puts 1234 points on the board under another device
  // id, so that the next run has someone to outrank.
  calistir(sunucu.adres(), "TR", kSonuc, 60, "", "oyuncu-a");
  const auto r = calistir(sunucu.adres(), "EN", "2000 4 300", 60, "", "oyuncu-b");
  const auto& t = r.state["texts"];
  EXPECT_EQ(t[kBaslik], "Game Over");
  EXPECT_EQ(t[satirYolu(1, "SiraText")], "1.");
  EXPECT_EQ(t[satirYolu(1, "PuanText")], "2000");
  EXPECT_EQ(t[satirYolu(2, "SiraText")], "2.");
  EXPECT_EQ(t[satirYolu(2, "PuanText")], "1234");
  // `value` with a default turns an absent text into an empty string, so the check fails with its
  // message instead of a lookup error.
  EXPECT_FALSE(t.value(satirYolu(1, "IsimText"), "").empty()) << "the server's default name";
  // The server knows no country on loopback: the neutral picture of the empty code.
  EXPECT_EQ(satirKodlari(r), (std::vector<std::string>{"1.000", "2.000"}));
  EXPECT_TRUE(yildizGorunur(r));
  // With "wait-http" the answer lands in the frame after the request, however slow the
  // machine: a run against a live server is repeatable.
  int cevapKaresi = -1;
  // `cevapKaresi` stays -1 if the line was never logged, which fails the comparison below too.
  for (auto& e : r.trace)
    if (e["kind"] == "log" && e["text"] == "OYUN SONUCU ALINDI") cevapKaresi = e["frame"].get<int>();
  EXPECT_EQ(cevapKaresi, 1);
}

// The hand-over is read once: opening the list again shows the best scores.
class SkorListesiTekrar : public OnlineMotor {};

TEST_F(SkorListesiTekrar, ResultIsSentOnceAndRowsAreLaidOutFromTheTemplate) {
  velnor::registerScenes();
  BayrakKlasoru bayraklar;
  BetikSunucu betik;
  betik.cevapla("/", 200, kUcSatir);
  betik.cevapla("/yeniskor", 200, kBesSatir);
  sunucu(betik.adres());
  // The hand-over goes through static fields, so they must be set before the scene loads. The
  // first frame uses them and clears the flag.
  GUI_SkorListesi::OyunSonucu = true;
  GUI_SkorListesi::Puan = 10;
  GUI_SkorListesi::Seviye = 1;
  GUI_SkorListesi::Sure = 5;
  eng::loadScene("SkorListesi");
  eng::engine().frame(1.0f / 60.0f);
  EXPECT_FALSE(GUI_SkorListesi::OyunSonucu);

  auto* ekran = eng::findFirst<GUI_SkorListesi>();
  ASSERT_NE(ekran, nullptr);
  eng::GameObject* sablon = ekran->Sira1Panel.get();
  ASSERT_NE(sablon, nullptr);
  for (int j = 1; j < GUI_SkorListesi::SatirSayisi; ++j) {
    eng::GameObject* satir = ekran->paneller[static_cast<std::size_t>(j)].get();
    ASSERT_NE(satir, nullptr);
    EXPECT_EQ(satir->parent(), sablon->parent());
    // The first row is the template and the others hang below it in steps of 70: for j = 2, the
    // third row, y is 140 less than the template's.
    EXPECT_EQ(satir->transform().localPosition(),
              glm::vec3(-1.0f, sablon->transform().localPosition().y - 70.0f * static_cast<float>(j), 0.0f));
    // Still the row's own number, since no answer has been handled yet. These checks must stay
    // before the frames below, after which the second row would read "42." instead of "2.".
    EXPECT_EQ(satir->child(0).getComponent<eng::Text>()->text, std::to_string(j + 1) + ".");
  }
  // Both conditions are needed: the server notes the target before it replies, so the count alone
  // could end the wait with the answer still on its way.
  karelerBoyunca([&] { return betik.hedefler().size() == 1 && http_->pending() == 0; });

  eng::loadScene("SkorListesi");
  eng::engine().frame(1.0f / 60.0f);
  karelerBoyunca([&] { return betik.hedefler().size() == 2 && http_->pending() == 0; });
  const auto hedefler = betik.hedefler();
  ASSERT_EQ(hedefler.size(), 2u);
  // `rfind` with position 0 is a test for the start of the string. The token and values are left
  // to the other tests; what matters here is that the second opening asked for "/".
  EXPECT_EQ(hedefler[0].rfind("/yeniskor?", 0), 0u);
  EXPECT_EQ(hedefler[1], "/");
}

}  // namespace
