// The score board client against the real score server on 127.0.0.1: login, names that
// need encoding, tokens the server accepts, ranks and the rows around the player.
#include <climits>

#include "online/Web.h"
#include "test_online_support.h"

using namespace onlinetest;
using velnor::Skor;
using velnor::Web;

namespace {

class OnlineGercekSunucu : public OnlineMotor {
 protected:
  void SetUp() override {
    OnlineMotor::SetUp();
    // Each test has a server and a database of its own.
    sunucu_.emplace();
    ASSERT_TRUE(sunucu_->hazir()) << "the score server did not start";
    sunucu(sunucu_->adres());
  }

  void cihaz(const std::string& id) { eng::engine().settings["device-id"] = id; }

  std::string girisAdi() {
    sahip().cagrilar.clear();
    calistir(Web::Giris(sahip()));
    EXPECT_EQ(sahip().cagrilar, std::vector<std::string>{"GirisYapildi"});
    return sahip().oyuncuAdi;
  }
  std::vector<Skor> sonucGonder(int32_t puan, int32_t seviye, int32_t gecen) {
    sahip().cagrilar.clear();
    sahip().liste.reset();
    calistir(Web::SonucGonder(sahip(), puan, seviye, gecen));
    EXPECT_EQ(sahip().cagrilar, std::vector<std::string>{"OyunSonucuGoster"}) << puan;
    return sahip().liste.value_or(std::vector<Skor>{});
  }

  std::optional<GercekSunucu> sunucu_;
};

TEST_F(OnlineGercekSunucu, LoginGivesTheServersNameAndNamesArriveUnchanged) {
  cihaz("isim-cihazi &=#+ ş");
  const std::string ilk = girisAdi();
  EXPECT_FALSE(ilk.empty()) << "a new player gets the server's default name";
  EXPECT_EQ(girisAdi(), ilk) << "the same device is the same player";

  for (const std::string isim : {"a&b=c#d+e f", "Çağrı Şükrü İğde Öz", "  iki  boşluk ", "100%+%20"}) {
    SCOPED_TRACE(isim);
    sahip().cagrilar.clear();
    calistir(Web::ProfilAdiDegistir(sahip(), isim));
    ASSERT_EQ(sahip().cagrilar, std::vector<std::string>{"IsimKaydetSonucu"});
    EXPECT_TRUE(sahip().basarili) << "the server accepts the token";
    EXPECT_EQ(girisAdi(), isim);
  }
}

TEST_F(OnlineGercekSunucu, RefusedNameChangeIsAFailure) {
  cihaz("bos-isim-cihazi");
  girisAdi();
  // The protocol sends an empty name as it is; this server refuses it (400).
  calistir(Web::ProfilAdiDegistir(sahip(), std::string()));
  ASSERT_EQ(sahip().cagrilar.back(), "IsimKaydetSonucu");
  EXPECT_FALSE(sahip().basarili);
}

TEST_F(OnlineGercekSunucu, ScoresAreRankedAndTheAnswerShowsRowsAroundThePlayer) {
  // Twenty players with 100 ... 2000 points, then one with 1050: ten are ahead of it.
  for (int i = 1; i <= 20; ++i) {
    cihaz("sirali-" + std::to_string(i));
    sonucGonder(100 * i, 2, 60);
  }
  cihaz("sirali-ben");
  calistir(Web::ProfilAdiDegistir(sahip(), std::string("Ben")));
  const std::vector<Skor> satirlar = sonucGonder(1050, 3, 90);

  ASSERT_FALSE(satirlar.empty());
  EXPECT_LE(satirlar.size(), 16u);
  bool benVarim = false;
  for (std::size_t i = 0; i < satirlar.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(satirlar[i].sira, satirlar[i - 1].sira + 1) << "ranks follow each other";
      EXPECT_LE(satirlar[i].puan, satirlar[i - 1].puan) << "best first";
    }
    if (satirlar[i].isim == "Ben") {
      benVarim = true;
      EXPECT_EQ(satirlar[i].puan, 1050);
      EXPECT_EQ(satirlar[i].sira, 11);
    }
  }
  EXPECT_TRUE(benVarim) << "the player's own row is among the rows sent back";

  sahip().cagrilar.clear();
  calistir(Web::Birinciler(sahip()));
  ASSERT_EQ(sahip().cagrilar, std::vector<std::string>{"BirincileriGoster"});
  ASSERT_TRUE(sahip().liste);
  ASSERT_EQ(sahip().liste->size(), 16u);
  EXPECT_EQ((*sahip().liste)[0].sira, 1);
  EXPECT_EQ((*sahip().liste)[0].puan, 2000);
  EXPECT_EQ((*sahip().liste)[15].sira, 16);
}

TEST_F(OnlineGercekSunucu, TokensHoldForNegativeValuesAndAWrappingSum) {
  struct Durum {
    int32_t puan, seviye, gecen;
  };
  for (const Durum& d : {Durum{-5, -1, -3}, Durum{INT32_MAX, 1, 10}, Durum{INT32_MIN, 0, -1}}) {
    SCOPED_TRACE(d.puan);
    cihaz("isaret-" + std::to_string(d.puan));
    // A refused token would be a 403, which the client turns into SunucudanCevapAlinamadi.
    sonucGonder(d.puan, d.seviye, d.gecen);
  }
}

}  // namespace
