// The score board client against a scripted local server: request addresses as they reach
// the wire, tokens, list wrapping, log lines and the outcome of every failure.
#include <climits>

#include "online/CoreExtensions.h"
#include "online/Web.h"
#include "test_online_support.h"
#include "tests/support/LoopbackSockets.h"

using namespace onlinetest;
using velnor::Skor;
using velnor::Web;

namespace {

// A bare JSON array, as the two list requests answer it; the tests also embed it in a login answer
// and send it with error statuses. Its length and row order matter: a size of 3, "Bora" at index 1
// and "Cem" at index 2 are checked below.
const char* kUcSatir =
    R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"},)"
    R"({"sira":2,"puan":850,"isim":"Bora","ulke":"US"},)"
    R"({"sira":3,"puan":10,"isim":"Cem","ulke":""}])";

TEST(OnlineWebAdres, TokenSignsTheWrappedSumAndTheNameAsTyped) {
  eng::resetProcessState();
  // The closing slash is deliberate input: the addresses expected below hold a single slash before
  // the path, and none at all for the best scores, which have no path.
  eng::engine().settings["server"] = "http://sunucu.test:1/";
  // The documented example: id abc, score 100, time 60, level 2 hashes "abc162".
  EXPECT_EQ(Web::YeniSkorAdresi("abc", 100, 2, 60),
            "http://sunucu.test:1/yeniskor?id=abc&puan=100&sure=60&seviye=2&token=834dcfa5c9f439ffa0612b4029ca28ae");
  // Fields follow the argument order of YeniSkorAdresi: score, level, time. The address itself
  // puts time (sure) before level (seviye), so the two are easy to swap here.
  struct Durum {
    int32_t puan, seviye, gecen;
    const char* imzalanan;
  };
  // The signed number is score + level + time wrapped to 32 bits. -5 - 1 - 3 gives -9; INT32_MAX +
  // 1 + 10 passes the top by 11 and comes out as -2147483638; INT32_MIN + 0 - 1 passes the bottom
  // and comes out as 2147483647. The plain fields still carry the unwrapped inputs.
  for (const Durum& d : {Durum{-5, -1, -3, "abc-9"}, Durum{INT32_MAX, 1, 10, "abc-2147483638"},
                         Durum{INT32_MIN, 0, -1, "abc2147483647"}}) {
    const std::string adres = Web::YeniSkorAdresi("abc", d.puan, d.seviye, d.gecen);
    EXPECT_NE(adres.find("&puan=" + std::to_string(d.puan) + "&sure=" + std::to_string(d.gecen) +
                         "&seviye=" + std::to_string(d.seviye) + "&token=" +
                         velnor::CoreExtensions::ToMd5(d.imzalanan)),
              std::string::npos)
        << adres;
  }
  // An empty name is sent empty and its token signs the device id alone.
  EXPECT_EQ(Web::IsimDegistirAdresi("a b", ""),
            "http://sunucu.test:1/isimdegistir?id=a%20b&isim=&token=" + velnor::CoreExtensions::ToMd5("a b"));
  EXPECT_EQ(Web::BirincilerAdresi(), "http://sunucu.test:1");
  eng::resetProcessState();
  eng::engine().settings.clear();
  EXPECT_EQ(Web::Sunucu(), "");  // no build default here: only the windowed game has one
}

TEST_F(OnlineMotor, WithoutAServerEveryRequestFailsAtOnceAndNothingIsSent) {
  std::vector<std::string> istekler;
  // The observer collects the address of each request the client is given, so an empty list at the
  // end shows that the routines stopped before reaching the network.
  http_->setObserver([&](const std::string& url) { istekler.push_back(url); });
  const std::pair<std::function<eng::Routine(KayitciSahip&)>, const char*> islemler[] = {
      {[](KayitciSahip& s) { return Web::Giris(s); }, ""},
      {[](KayitciSahip& s) { return Web::Birinciler(s); }, "BirincileriGoster(yok)"},
      {[](KayitciSahip& s) { return Web::ProfilAdiDegistir(s, "Ada"); }, "IsimKaydetSonucu"},
      {[](KayitciSahip& s) { return Web::SonucGonder(s, 10, 1, 5); }, "SunucudanCevapAlinamadi"},
  };
  // All four operations share one owner, so its calls and the log are emptied before each.
  for (auto& [yap, beklenen] : islemler) {
    SCOPED_TRACE(beklenen);
    sahip().cagrilar.clear();
    gunluk.clear();
    sahip().startRoutine(yap(sahip()));
    EXPECT_TRUE(sahip().cagrilar.empty()) << "the answer comes after the owner's set-up";
    eng::engine().frame(1.0f / 60.0f);
    // One frame is enough for the outcome, as there is no answer to wait for. An empty expectation
    // must become an empty list: a list holding "" would mean one call with an empty name.
    EXPECT_EQ(sahip().cagrilar, std::string(beklenen).empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{beklenen});
    // The name change reports its failure through the callback alone, so its log is not looked at.
    if (std::string(beklenen) != "IsimKaydetSonucu") {
      EXPECT_EQ(gunluk.back(), "no score server");
    }
  }
  EXPECT_FALSE(sahip().basarili);
  EXPECT_TRUE(istekler.empty());
  EXPECT_EQ(http_->pending(), 0u);
}

class OnlineWebBetik : public OnlineMotor {
 protected:
  // The base set-up resets the process state, so the server address is set after it. The scripted
  // server is a member and outlives TearDown, which drops the HTTP client first. Paths a test does
  // not script answer 404.
  void SetUp() override {
    OnlineMotor::SetUp();
    sunucu(betik.adres());
  }
  BetikSunucu betik;
};

TEST_F(OnlineWebBetik, RequestsReachTheServerInTheirOrderAndEncoding) {
  // A device id made of characters that would break a query if sent raw: space, &, =, # and +,
  // plus a letter of two UTF-8 bytes.
  eng::engine().settings["device-id"] = "cihaz &=#+ğ";
  betik.cevapla("/giris", 200, R"({"isim":"Ada","enIyiler":[]})");
  betik.cevapla("/", 200, "[]");
  betik.cevapla("/isimdegistir", 200, "{}");
  betik.cevapla("/yeniskor", 200, "[]");
  // Each call to calistir waits for its operation's callback before the next begins, which is what
  // makes the order of targets and log lines below predictable.
  calistir(Web::Giris(sahip()));
  calistir(Web::Birinciler(sahip()));
  calistir(Web::ProfilAdiDegistir(sahip(), std::string("Çağrı & Şule")));
  calistir(Web::SonucGonder(sahip(), 1234, 7, 95));

  const std::string id = "cihaz%20%26%3D%23%2B%C4%9F";
  // Tokens sign the raw text, before percent-encoding: the id followed by the name, or by the sum
  // 1234 + 7 + 95 = 1336.
  const std::string isimToken = velnor::CoreExtensions::ToMd5("cihaz &=#+ğÇağrı & Şule");
  const std::string skorToken = velnor::CoreExtensions::ToMd5("cihaz &=#+ğ1336");
  EXPECT_EQ(betik.hedefler(),
            (std::vector<std::string>{
                "/giris?id=" + id,
                "/",
                "/isimdegistir?id=" + id + "&isim=%C3%87a%C4%9Fr%C4%B1%20%26%20%C5%9Eule&token=" + isimToken,
                "/yeniskor?id=" + id + "&puan=1234&sure=95&seviye=7&token=" + skorToken,
            }));
  EXPECT_EQ(sahip().cagrilar, (std::vector<std::string>{"GirisYapildi", "BirincileriGoster", "IsimKaydetSonucu",
                                                          "OyunSonucuGoster"}));
  // The addresses of login, name change and new score are logged whole (the token is the
  // digest of values in the same line); the best-scores request is not; the answers of login
  // and the two lists are.
  const std::string b = betik.adres();
  EXPECT_EQ(gunluk, (std::vector<std::string>{
                        b + "/giris?id=" + id,
                        R"({"isim":"Ada","enIyiler":[]})",
                        "[]",
                        b + "/isimdegistir?id=" + id + "&isim=%C3%87a%C4%9Fr%C4%B1%20%26%20%C5%9Eule&token=" +
                            isimToken,
                        b + "/yeniskor?id=" + id + "&puan=1234&sure=95&seviye=7&token=" + skorToken,
                        "[]",
                    }));
}

TEST_F(OnlineWebBetik, AnswersAreReadIntoRecordsAndBareListsAreWrapped) {
  // The extra fields here ("yeni") and in the new score's row ("fazla") must be ignored, not make
  // the answer unreadable.
  betik.cevapla("/giris", 200, std::string(R"({"isim":"Ada","enIyiler":)") + kUcSatir + R"(,"yeni":1})");
  betik.cevapla("/", 200, kUcSatir);
  betik.cevapla("/yeniskor", 200, R"([{"sira":41,"puan":5,"isim":"Ben","ulke":"UK","fazla":true}])");

  calistir(Web::Giris(sahip()));
  EXPECT_EQ(sahip().oyuncuAdi, "Ada");
  ASSERT_TRUE(sahip().liste);
  ASSERT_EQ(sahip().liste->size(), 3u);
  EXPECT_EQ((*sahip().liste)[1].isim, "Bora");
  EXPECT_EQ((*sahip().liste)[1].ulke, "US");
  EXPECT_EQ((*sahip().liste)[1].puan, 850);

  calistir(Web::Birinciler(sahip()));
  ASSERT_TRUE(sahip().liste);
  ASSERT_EQ(sahip().liste->size(), 3u);
  EXPECT_EQ((*sahip().liste)[2].sira, 3);
  EXPECT_EQ((*sahip().liste)[2].isim, "Cem");

  calistir(Web::SonucGonder(sahip(), 5, 1, 1));
  ASSERT_TRUE(sahip().liste);
  ASSERT_EQ(sahip().liste->size(), 1u);
  EXPECT_EQ((*sahip().liste)[0].sira, 41);
  EXPECT_EQ((*sahip().liste)[0].ulke, "UK");
}

// What each operation calls back for each kind of answer, and how many lines it logs.
struct Durum {
  const char* ad;
  int status;  // 0: nothing listens on the port
  const char* govde;
  const char* giris;  // callbacks of each operation, "" for none
  const char* birinciler;
  const char* isim;
  const char* sonuc;
  std::size_t girisSatiri;  // address, body, then the error line if any
  std::size_t listeSatiri;  // best scores: body and/or error; a new score adds its address
};

// The refusal rows carry bodies that would be readable with a 200, so it is the status that
// decides; redirects count as refusals too. The name change looks at the status alone and succeeds
// on any 200 body. A list answer that cannot be read calls nothing, unlike a refusal, which gives
// "(yok)" or SunucudanCevapAlinamadi. "[]" is a good list of 0 rows but no login object.
const Durum kDurumlar[] = {
    {"baglanti_reddi", 0, "", "", "BirincileriGoster(yok)", "IsimKaydetSonucu:0", "SunucudanCevapAlinamadi", 3, 1},
    {"http_500", 500, kUcSatir, "", "BirincileriGoster(yok)", "IsimKaydetSonucu:0", "SunucudanCevapAlinamadi", 3, 1},
    {"http_403", 403, R"({"isim":"x","enIyiler":[]})", "", "BirincileriGoster(yok)", "IsimKaydetSonucu:0",
     "SunucudanCevapAlinamadi", 3, 1},
    {"yonlendirme_302", 302, kUcSatir, "", "BirincileriGoster(yok)", "IsimKaydetSonucu:0",
     "SunucudanCevapAlinamadi", 3, 1},
    {"yonlendirme_301_giris", 301, R"({"isim":"x","enIyiler":[]})", "", "BirincileriGoster(yok)",
     "IsimKaydetSonucu:0", "SunucudanCevapAlinamadi", 3, 1},
    {"bos_govde", 200, "", "", "", "IsimKaydetSonucu:1", "", 2, 2},
    {"gecersiz_json", 200, "<html>sunucu</html>", "", "", "IsimKaydetSonucu:1", "", 3, 2},
    {"liste_degil", 200, R"({"sira":1})", "GirisYapildi", "", "IsimKaydetSonucu:1", "", 2, 2},
    {"bos_liste", 200, "[]", "", "BirincileriGoster:0", "IsimKaydetSonucu:1", "OyunSonucuGoster:0", 3, 1},
};

// GoogleTest finds this by argument type and prints the row's name in place of the struct's raw
// bytes.
void PrintTo(const Durum& d, std::ostream* os) { *os << d.ad; }

class OnlineWebSonuc : public OnlineMotor, public ::testing::WithParamInterface<Durum> {};

// Condenses the last callback and its payload into the table's notation: an empty list for a new
// score becomes "OyunSonucuGoster:0", a failed name change "IsimKaydetSonucu:0".
// "BirincileriGoster(yok)" matches neither case and passes through unchanged.
std::string ozet(const KayitciSahip& s) {
  if (s.cagrilar.empty()) return "";
  std::string c = s.cagrilar.back();
  if (c == "IsimKaydetSonucu") return c + (s.basarili ? ":1" : ":0");
  if ((c == "BirincileriGoster" || c == "OyunSonucuGoster") && s.liste) return c + ":" + std::to_string(s.liste->size());
  return c;
}

TEST_P(OnlineWebSonuc, EachOperationHandlesTheAnswer) {
  const Durum& d = GetParam();
  // Stays empty for the row where nothing listens. As a local it stops before TearDown drops the
  // client; the server's limit of one request per connection keeps that from waiting on a
  // kept-alive one.
  std::optional<BetikSunucu> betik;
  if (d.status == 0) {
    sunucu("http://127.0.0.1:" + std::to_string(testsupport::closedPort()));
  } else {
    betik.emplace();
    for (const char* yol : {"/giris", "/", "/isimdegistir", "/yeniskor"}) betik->cevapla(yol, d.status, d.govde);
    sunucu(betik->adres());
  }

  struct Islem {
    const char* ad;
    std::function<eng::Routine(KayitciSahip&)> yap;
    const char* beklenen;
    std::size_t satir;
  };
  // The name change logs just its address, whatever the answer. A new score logs what the best
  // scores do plus its address, hence the + 1.
  const Islem islemler[] = {
      {"Giris", [](KayitciSahip& s) { return Web::Giris(s); }, d.giris, d.girisSatiri},
      {"Birinciler", [](KayitciSahip& s) { return Web::Birinciler(s); }, d.birinciler, d.listeSatiri},
      {"ProfilAdiDegistir", [](KayitciSahip& s) { return Web::ProfilAdiDegistir(s, "Ada"); }, d.isim, 1},
      {"SonucGonder", [](KayitciSahip& s) { return Web::SonucGonder(s, 10, 1, 5); }, d.sonuc, d.listeSatiri + 1},
  };
  for (const Islem& is : islemler) {
    SCOPED_TRACE(is.ad);
    sahip().cagrilar.clear();
    // An old list would otherwise lend its size to ozet. The success flag needs no reset, since
    // each IsimKaydetSonucu overwrites it before ozet reads it.
    sahip().liste.reset();
    gunluk.clear();
    calistir(is.yap(sahip()));
    EXPECT_EQ(ozet(sahip()), is.beklenen);
    // The extra frames calistir runs after the first callback give a wrong second one time to show
    // up here.
    EXPECT_LE(sahip().cagrilar.size(), 1u);
    EXPECT_EQ(gunluk.size(), is.satir) << ::testing::PrintToString(gunluk);
    // A refusal logs its status, never its body as an answer.
    if (d.status >= 300 && std::string(is.ad) != "ProfilAdiDegistir") {
      ASSERT_FALSE(gunluk.empty());
      EXPECT_EQ(gunluk.back(), "HTTP " + std::to_string(d.status));
    }
    if (d.status == 0 && std::string(is.ad) != "ProfilAdiDegistir") {
      ASSERT_FALSE(gunluk.empty());
      EXPECT_FALSE(gunluk.back().empty()) << "the transport error text is logged";
    }
  }
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cevaplar, OnlineWebSonuc, ::testing::ValuesIn(kDurumlar),
                         [](const auto& info) { return std::string(info.param.ad); });

TEST_F(OnlineWebBetik, EmptyLoginBodyCallsNothingAndLogsNoError) {
  betik.cevapla("/giris", 200, "");
  // With no callback to wait for, calistir ends here once no request is pending.
  calistir(Web::Giris(sahip()));
  EXPECT_TRUE(sahip().cagrilar.empty());
  // The address, then the (empty) body, and nothing else.
  EXPECT_EQ(gunluk, (std::vector<std::string>{betik.adres() + "/giris?id=cihaz-1", ""}));
}

TEST_F(OnlineWebBetik, OwnerGoneBeforeTheAnswerGetsNoCallback) {
  betik.cevapla("/", 200, kUcSatir);
  auto& s = sahip();
  // The request goes out within this call: the routine is stopped on the next line, yet the server
  // is expected to have seen it.
  s.startRoutine(Web::Birinciler(s));
  s.gameObject().setActive(false);  // the routine ends with its owner's object
  // Waits on the client, as no callback will come; the frames after it give a late one the chance
  // to appear. The object is only deactivated, so its record can still be read.
  karelerBoyunca([&] { return http_->pending() == 0; });
  for (int i = 0; i < 3; ++i) eng::engine().frame(1.0f / 60.0f);
  EXPECT_TRUE(s.cagrilar.empty());
  // Shows that the silence above comes from the stopped routine and not from a request that was
  // never sent.
  EXPECT_EQ(betik.hedefler().size(), 1u);
}

}  // namespace
