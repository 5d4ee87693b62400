/*
 * Checks the sound player: static cue functions find a source on the active player by a text in
 * its clip name and play it, while the music source is started, faded in and stopped separately.
 * SetUp builds one player through kur(); a test that wants other sources destroys it first or lets
 * a newer player take over. Results are read from two places: the trace gives the clips played
 * with their pitch and the music's starts and stops, and the journal device gives the order of
 * stops and plays. The vibration test needs no player.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "common/Tool.h"
#include "fx/Ses.h"
#include "fx/Vibrator.h"
#include "prefs/Tercihler.h"
#include "test_fx_fixture.h"

using velnor::Ses;

namespace {

class SesTest : public fxtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Comes after the base SetUp, which resets the process state. The base TearDown clears this
    // pointer again before the member ses is destroyed.
    eng::engine().audio = &ses;
    kur();
  }
  // A sound player with one source per clip name, in this order, and a looping music source.
  Ses& kur(std::vector<std::string> klipler = {"olmadi", "kaydir", "donder", "hizli", "kon_tik", "tik", "yoket",
                                               "seviye", "menuac", "menukapat", "can", "temizle", "bitti"}) {
    go = &eng::createObject("SesCalar");
    go->addComponent<eng::AudioSource>();  // a source without a clip is skipped
    for (auto& k : klipler) {
      auto& a = go->addComponent<eng::AudioSource>();
      a.clip = eng::loadClip("sounds/" + k + ".wav");
      // Plain pointers: once go is destroyed they are dead, and kur() replaces only those for the
      // names it is given.
      kaynak[k] = &a;
    }
    muzik = &go->addComponent<eng::AudioSource>();
    muzik->clip = eng::loadClip("sounds/muzik1.wav");
    muzik->loop = true;
    auto& s = go->addComponent<Ses>();
    s.ArkaPlanMuzik1 = muzik;
    return s;
  }
  fxtest::JournalAudio ses;
  eng::GameObject* go = nullptr;
  std::map<std::string, eng::AudioSource*> kaynak;
  eng::AudioSource* muzik = nullptr;
};

TEST_F(SesTest, EveryCuePlaysTheFirstSourceWhoseClipContainsItsText) {
  Ses::Olmadi();
  Ses::Kaydir(0);
  Ses::Donder();
  Ses::Hizli();
  // Indir and ButonTik both end at "kon_tik", so the later "tik" source is not played at all.
  Ses::Indir();
  Ses::ButonTik();  // "kon_tik" comes before "tik"
  Ses::Seviye();
  Ses::Menu();
  Ses::MenuKapat();
  Ses::Can();
  Ses::Temizle();
  Ses::YokEt(1.1f);
  EXPECT_EQ(rec.clipsWithPitch(), (std::vector<std::string>{"olmadi@1.00", "kaydir@1.00", "donder@1.00", "hizli@1.00",
                                                  "kon_tik@1.00", "kon_tik@1.00", "seviye@1.00", "menuac@1.00",
                                                  "menukapat@1.00", "can@1.00", "temizle@1.00", "yoket@1.10"}));
}

TEST_F(SesTest, MatchIsCaseSensitiveAndMissingCuesPlayNothing) {
  // The player from SetUp has to go first, or its lower-case clips would still be around.
  eng::destroyImmediate(*go);
  kur({"KAYDIR", "", "donder"});
  Ses::Kaydir(0);
  Ses::Olmadi();
  Ses::Donder();
  EXPECT_EQ(rec.clipsWithPitch(), (std::vector<std::string>{"donder@1.00"}));
}

TEST_F(SesTest, PitchIsKeptUnlessACallerSetsOne) {
  kaynak["kaydir"]->setPitch(0.8f);
  // A pitch of 0 or less leaves the source as it is: 0.8 stays, 1.3 is set, then both 0 and -2
  // play at 1.3.
  Ses::Kaydir(0);
  Ses::Kaydir(1.3f);
  Ses::Kaydir(0);
  Ses::Kaydir(-2);
  EXPECT_EQ(rec.clipsWithPitch(), (std::vector<std::string>{"kaydir@0.80", "kaydir@1.30", "kaydir@1.30", "kaydir@1.30"}));
}

TEST_F(SesTest, RowClearRestartsOneStepHigherEachTime) {
  // Each call stops the source before playing it, so a new row cuts off the sound of the last one.
  // The pitch runs from 1.1 to 1.4.
  for (int i = 1; i <= 4; ++i) Ses::YokEt(1.0f + 0.1f * i);
  EXPECT_EQ(ses.journal, (std::vector<std::string>{"stop yoket", "play yoket@1.10", "stop yoket", "play yoket@1.20",
                                                   "stop yoket", "play yoket@1.30", "stop yoket", "play yoket@1.40"}));
  Ses::YokEt(0.5f);  // always set, whatever the value
  EXPECT_EQ(kaynak["yoket"]->pitch(), 0.5f);
}

TEST_F(SesTest, RowClearFindsTheNewSourceAfterTheOldOneIsGone) {
  Ses::YokEt(1.1f);
  eng::destroyImmediate(*go);
  Ses::YokEt(1.2f);  // no sound player: nothing, no crash
  // The new clip's name still contains "yoket", so a fresh search finds it; a pointer kept from
  // the first call would be dead.
  kur({"yoket_yeni"});
  Ses::YokEt(1.3f);
  EXPECT_EQ(rec.clipsWithPitch(), (std::vector<std::string>{"yoket@1.10", "yoket_yeni@1.30"}));
}

TEST_F(SesTest, LastCreatedPlayerIsTheActiveOne) {
  // The first object is not destroyed in this test, so the reference stays valid after kur() makes
  // a second player.
  Ses& ilk = *Ses::AktifSes;
  kur({"kaydir_ikinci"});
  EXPECT_NE(Ses::AktifSes.get(), &ilk);
  Ses::Kaydir(0);
  EXPECT_EQ(rec.clipsWithPitch(), (std::vector<std::string>{"kaydir_ikinci@1.00"}));
  ilk.SesCal("kaydir", 2.0f);  // the instance operation plays on its own object
  EXPECT_EQ(rec.clipsWithPitch().back(), "kaydir@2.00");
}

TEST_F(SesTest, SoundOffSilencesCuesButNotTheMusic) {
  velnor::Tercihler::SesDurumu(false);
  Ses::ArkalanSesAc();
  Ses::Kaydir(1.5f);
  Ses::YokEt(1.1f);
  Ses::ButonTik();
  Ses::OyunBitti();
  EXPECT_TRUE(rec.clipsWithPitch().empty());
  // Still 1 after a call with 1.5: with sound off, a cue does not even set the pitch.
  EXPECT_EQ(kaynak["kaydir"]->pitch(), 1.0f);
  EXPECT_EQ(rec.music(), (std::vector<std::string>{"start", "stop"}));
}

TEST_F(SesTest, GameOverStopsTheMusicThenPlaysItsCue) {
  Ses::ArkalanSesAc();
  // Drops the entries from starting the music, so only the order at game over is compared.
  ses.journal.clear();
  Ses::OyunBitti();
  EXPECT_EQ(ses.journal, (std::vector<std::string>{"stop muzik1", "play bitti@1.00"}));
}

TEST_F(SesTest, MusicRestartsFromSilenceAndFadesInToPointSeven) {
  muzik->setVolume(0.5f);
  Ses::ArkalanSesAc();
  Ses::ArkalanSesAc();  // switching on while playing starts again from the beginning
  EXPECT_EQ(muzik->volume(), 0.0f);
  EXPECT_EQ(rec.music(), (std::vector<std::string>{"start", "start"}));
  // Volume rises by 0.05 a second, so 0.7 takes 14 s, or 840 frames. Six frames earlier it is
  // about 0.695; two fades running side by side would be past 0.7 by then.
  frames(60 * 14 - 6);
  EXPECT_LT(muzik->volume(), 0.7f);
  EXPECT_GT(muzik->volume(), 0.69f);
  frames(12);
  const float tepe = muzik->volume();
  EXPECT_GE(tepe, 0.7f);
  // The last step may pass 0.7 by at most 0.05/60, and the volume then stays where it landed.
  EXPECT_LE(tepe, 0.7f + 0.05f / 60 + 1e-6f);
  frames(120);
  EXPECT_EQ(muzik->volume(), tepe);
}

TEST_F(SesTest, WithoutAPlayerOrAMusicSourceNothingHappens) {
  go->getComponent<Ses>()->ArkaPlanMuzik1 = nullptr;
  Ses::ArkalanSesAc();
  Ses::OyunBitti();  // still plays its cue
  EXPECT_TRUE(rec.music().empty());
  EXPECT_EQ(rec.clipsWithPitch(), (std::vector<std::string>{"bitti@1.00"}));
  eng::destroyImmediate(*go);
  Ses::Kaydir(0);
  Ses::ArkalanSesAc();
  Ses::ArkalanSesKapat();
  Ses::OyunBitti();
  frames(3);
  // The one clip is the "bitti" from before the player was destroyed.
  EXPECT_EQ(rec.clipsWithPitch().size(), 1u);
}

class SesTitresimTest : public fxtest::GameTest {};

TEST_F(SesTitresimTest, AndroidGivesTheLengthElsewhereTheDefault) {
  struct Case {
    bool android;
    int64_t ms;
    nlohmann::json beklenen;
  };
  // On Android the length is held within 0 and the largest int, so 2^40 gives that maximum and -3
  // gives 0.
  const Case cases[] = {
      {false, 50, "default"}, {false, 750, "default"}, {true, 50, 50}, {true, 750, 750},
      {true, int64_t{1} << 40, std::numeric_limits<int>::max()}, {true, -3, 0},
  };
  velnor::Tercihler::SesDurumu(false);  // no setting turns vibration off
  for (const auto& c : cases) {
    velnor::Tool::isAndroid = c.android;
    // Emptied for each case, so exactly one vibrate event is expected below.
    rec.events.clear();
    velnor::Vibrator::Vibrate(c.ms);
    auto v = rec.of("vibrate");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["ms"], c.beklenen) << c.ms;
  }
}

}  // namespace
