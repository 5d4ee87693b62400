/*
 * Checks how the player's settings are read from a key-value store, written to it and remembered
 * in memory. Many tests change the store directly after a read or a setter call: an old answer
 * then means a cache, a new one a fresh read. Control is cached from its first read, the coin and
 * run counters from their first write, and the music switch keeps no value of its own.
 * eng::resetProcessState() empties the caches, so tests that run several language cases call it
 * before each one.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "fx/Ses.h"
#include "prefs/Tercihler.h"
#include "test_fx_fixture.h"

using velnor::Diller;
using velnor::Kontroller;
using velnor::Tercihler;
using velnor::TersKontrol;

namespace {

class TercihlerTest : public fxtest::GameTest {};

TEST_F(TercihlerTest, FreshStoreGivesDefaultsAndWritesOnlyTheFirstRunChoices) {
  // This read itself writes NORMAL, while reading the control type leaves KONTROL missing, so each
  // key check has to follow its read.
  EXPECT_EQ(Tercihler::TersMi(), TersKontrol::Normal);
  EXPECT_EQ(store.getString("TERS"), "NORMAL");
  EXPECT_EQ(Tercihler::Kontrol(), Kontroller::Dokunmatik);
  EXPECT_FALSE(store.hasKey("KONTROL"));
  EXPECT_TRUE(Tercihler::SesDurumu());
  EXPECT_TRUE(Tercihler::MuzikDurumu());
  EXPECT_EQ(Tercihler::EnIyiSkor(), 0);
  EXPECT_EQ(Tercihler::Para(), 100);
  EXPECT_EQ(Tercihler::CalistirmaSayisi(), 0);
  EXPECT_TRUE(Tercihler::OyuncuAdi.empty());
  for (const char* k : {"ses", "muzik", "EnIyiSkor", "para", "calistirma_sayisi"}) EXPECT_FALSE(store.hasKey(k)) << k;
}

TEST_F(TercihlerTest, FirstLanguageFollowsTheDeviceAndIsWrittenAtOnce) {
  struct Case {
    const char* cihaz;
    Diller beklenen;
    const char* yazilan;
  };
  const Case cases[] = {
      {"Turkish", Diller::Turkce, "TR"},
      {"Turkmen", Diller::Turkce, "TR"},  // the device name only has to contain "Turk"
      {"English", Diller::Ingilizce, "EN"},
      {"German", Diller::Ingilizce, "EN"},
      {"turkish", Diller::Ingilizce, "EN"},  // case-sensitive
      {"Unknown", Diller::Ingilizce, "EN"},
  };
  for (const auto& c : cases) {
    // The reset drops the language cached by the previous case, and deleting DIL makes this a
    // first run again. The read below then has to decide from the device name and write its
    // choice.
    eng::resetProcessState();
    store.deleteKey("DIL");
    eng::engine().settings["language"] = c.cihaz;
    EXPECT_EQ(Tercihler::Dil(), c.beklenen) << c.cihaz;
    EXPECT_EQ(store.getString("DIL"), c.yazilan) << c.cihaz;
  }
}

TEST_F(TercihlerTest, StoredTextsDecodeAndUnknownOnesStayUnchosenAndUntouched) {
  struct Case {
    const char* dil;
    Diller d;
    const char* ters;
    TersKontrol t;
  };
  // The texts must match exactly: lower case or a trailing space, as in "NORMAL ", gives
  // Secilmedi.
  const Case cases[] = {
      {"TR", Diller::Turkce, "TERS", TersKontrol::Ters},
      {"EN", Diller::Ingilizce, "NORMAL", TersKontrol::Normal},
      {"XX", Diller::Secilmedi, "ters", TersKontrol::Secilmedi},
      {"tr", Diller::Secilmedi, "NORMAL ", TersKontrol::Secilmedi},
  };
  // On a Turkish device, a fallback to the device language would turn "XX" into Turkce, so
  // Secilmedi shows that a stored text counts even when it is unknown.
  eng::engine().settings["language"] = "Turkish";
  for (const auto& c : cases) {
    eng::resetProcessState();
    store.setString("DIL", c.dil);
    store.setString("TERS", c.ters);
    EXPECT_EQ(Tercihler::Dil(), c.d) << c.dil;
    EXPECT_EQ(Tercihler::TersMi(), c.t) << c.ters;
    EXPECT_EQ(store.getString("DIL"), c.dil);
    EXPECT_EQ(store.getString("TERS"), c.ters);
  }
  // An unknown text is not cached: the store is asked again on the next read.
  store.setString("DIL", "EN");
  EXPECT_EQ(Tercihler::Dil(), Diller::Ingilizce);
}

TEST_F(TercihlerTest, SettersWriteTheirEncodingsAndCache) {
  Tercihler::Dil(Diller::Turkce);
  Tercihler::TersMi(TersKontrol::Ters);
  Tercihler::Kontrol(Kontroller::Buton);
  EXPECT_EQ(store.getString("DIL"), "TR");
  EXPECT_EQ(store.getString("TERS"), "TERS");
  EXPECT_EQ(store.getInt("KONTROL", -1), 1);
  // The caches answer from memory now.
  store.setString("DIL", "EN");
  store.setString("TERS", "NORMAL");
  store.setInt("KONTROL", 0);
  EXPECT_EQ(Tercihler::Dil(), Diller::Turkce);
  EXPECT_EQ(Tercihler::TersMi(), TersKontrol::Ters);
  EXPECT_EQ(Tercihler::Kontrol(), Kontroller::Buton);

  Tercihler::Dil(Diller::Secilmedi);
  Tercihler::TersMi(TersKontrol::Secilmedi);
  // The default "?" would come back if the key were missing, so these checks show that Secilmedi
  // is written too.
  EXPECT_EQ(store.getString("DIL", "?"), "");
  EXPECT_EQ(store.getString("TERS", "?"), "");
}

// The second stored value is ignored because the first read was cached, unlike the counters
// further down, which start caching with a write.
TEST_F(TercihlerTest, KontrolIsReadOnceAndKeptAsStored) {
  store.setInt("KONTROL", 1);
  EXPECT_EQ(Tercihler::Kontrol(), Kontroller::Buton);
  store.setInt("KONTROL", 0);
  EXPECT_EQ(Tercihler::Kontrol(), Kontroller::Buton);
}

TEST_F(TercihlerTest, SwitchesAreOnOnlyForOne) {
  // 2 reads as off, so the value is compared with 1 rather than tested for non-zero.
  store.setInt("ses", 2);
  store.setInt("muzik", 0);
  EXPECT_FALSE(Tercihler::SesDurumu());
  EXPECT_FALSE(Tercihler::MuzikDurumu());
  Tercihler::SesDurumu(true);
  EXPECT_EQ(store.getInt("ses", -1), 1);
  EXPECT_TRUE(Tercihler::SesDurumu());
  Tercihler::SesDurumu(false);
  EXPECT_EQ(store.getInt("ses", -1), 0);
}

TEST_F(TercihlerTest, CountersReadTheStoreUntilTheFirstWrite) {
  // Captureless lambdas convert to plain function pointers, and each one picks the getter or the
  // setter from overloads that share a name.
  struct Counter {
    const char* key;
    int (*get)();
    void (*set)(int32_t);
  };
  const Counter counters[] = {
      {"para", [] { return static_cast<int>(Tercihler::Para()); }, [](int32_t v) { Tercihler::Para(v); }},
      {"calistirma_sayisi", [] { return static_cast<int>(Tercihler::CalistirmaSayisi()); },
       [](int32_t v) { Tercihler::CalistirmaSayisi(v); }},
  };
  for (const auto& c : counters) {
    store.setInt(c.key, 40);
    EXPECT_EQ(c.get(), 40) << c.key;
    store.setInt(c.key, 55);
    EXPECT_EQ(c.get(), 55) << c.key << ": no cache before a write";
    c.set(130);
    EXPECT_EQ(store.getInt(c.key, -1), 130);
    store.setInt(c.key, 7);
    EXPECT_EQ(c.get(), 130) << c.key << ": cached after a write";
    c.set(-5);  // no bounds: callers check the balance
    EXPECT_EQ(c.get(), -5);
  }
}

TEST_F(TercihlerTest, ProcessResetEmptiesCachesAndTheName) {
  Tercihler::Para(130);
  Tercihler::Dil(Diller::Turkce);
  Tercihler::OyuncuAdi = "Ayse";
  // Changed after the setters, so that cached and stored values differ and the reads after the
  // reset show which one answers: 9, not the cached 130.
  store.setInt("para", 9);
  store.setString("DIL", "EN");
  eng::resetProcessState();
  EXPECT_EQ(Tercihler::Para(), 9);
  EXPECT_EQ(Tercihler::Dil(), Diller::Ingilizce);
  EXPECT_TRUE(Tercihler::OyuncuAdi.empty());
}

TEST_F(TercihlerTest, WithoutAStoreEverythingReadsAsDefaults) {
  eng::engine().store = nullptr;
  EXPECT_EQ(Tercihler::Dil(), Diller::Ingilizce);
  EXPECT_EQ(Tercihler::TersMi(), TersKontrol::Normal);
  EXPECT_TRUE(Tercihler::SesDurumu());
  // Para still gives 5 because its setter fills the cache even with no store. The music switch has
  // no such cache, so false is lost and it reads its default, true.
  Tercihler::Para(5);
  EXPECT_EQ(Tercihler::Para(), 5);
  Tercihler::MuzikDurumu(false);
  EXPECT_TRUE(Tercihler::MuzikDurumu());
  EXPECT_EQ(Tercihler::EnIyiSkor(), 0);
  eng::engine().store = &store;
}

TEST_F(TercihlerTest, MusicSwitchStartsAndStopsTheMusic) {
  auto& go = eng::createObject("Ses");
  auto& muzik = go.addComponent<eng::AudioSource>();
  muzik.clip = eng::loadClip("sounds/muzik1.wav");
  muzik.loop = true;
  muzik.setVolume(0.6f);
  go.addComponent<velnor::Ses>().ArkaPlanMuzik1 = &muzik;

  Tercihler::MuzikDurumu(false);
  EXPECT_EQ(store.getInt("muzik", -1), 0);
  Tercihler::MuzikDurumu(true);
  EXPECT_EQ(store.getInt("muzik", -1), 1);
  // The start itself replaces the 0.6 set above with zero, as no frame has run since.
  EXPECT_EQ(muzik.volume(), 0.0f);
  Tercihler::MuzikDurumu(false);
  // Stopping a silent source records nothing; the restart and the stop do.
  EXPECT_EQ(rec.music(), (std::vector<std::string>{"start", "stop"}));
}

}  // namespace
