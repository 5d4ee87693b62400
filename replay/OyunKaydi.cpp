/*
 * Decides, as the game scene is built, whether the game is recorded or a stored one is played
 * back, and keeps the two apart. Izle only arms a replay; SahneKuruldu then either starts the
 * recorder, whose finished replay goes to KayitDeposu::Kaydet, or swaps the engine's store for a
 * copy built from the replay's notes and starts the player. OyunBitti feeds the result to
 * whichever side is running. All of it shares the one Durum from d(), and gercegeDon must run
 * before the player's own preferences are read again.
 */
#include "replay/OyunKaydi.h"

#include <cstdio>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "common/Sifirlama.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/ReplayRecorder.h"
#include "engine/platform/KeyValueStore.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Tercihler.h"
#include "replay/KayitDeposu.h"
#include "replay/KayitIzleyici.h"

namespace velnor {

namespace {

// The stored values a game reads or changes, taken as they stood at its start.
constexpr const char* kTercihler[] = {"DIL", "KONTROL", "TERS", "ses", "muzik", "para", "EnIyiSkor", "calistirma_sayisi"};

struct Oynanan {
  bool bitti = false;
  int32_t puan = 0, seviye = 0, cubuk = 0;
  float sure = 0.0f;
};

// bekleyen is armed but not yet playing; izleniyor holds from SahneKuruldu until gercegeDon, and
// for that time the engine's store points at kum.
struct Durum {
  eng::ReplayRecorder kaydedici;
  eng::ReplayPlayer oynatici;
  std::optional<eng::Replay> bekleyen;
  std::string donus;
  bool dogrula = false;
  bool izleniyor = false, birakiliyor = false;
  Oynanan oynanan;
  std::optional<eng::ReplayPlayer::Verdict> sonKarar;
  // While watching: the preferences the game started with, in memory, in place of the
  // player's own.
  std::unique_ptr<eng::KeyValueStore> kum;
  eng::KeyValueStorage* gercek = nullptr;
  std::function<void(const std::string&)> sahneYukle;
};

std::map<std::string, std::function<void(std::string_view)>>& okuyucular() {
  static std::map<std::string, std::function<void(std::string_view)>> m;
  return m;
}

Durum& d() {
  static Durum s;
  return s;
}

std::string sayi(float v) {
  char b[32];
  // Nine significant digits tell any two floats apart, so sonucFarki can compare the times as
  // text.
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}

void gercegeDon() {
  auto& s = d();
  if (!s.izleniyor) return;
  s.izleniyor = false;
  s.birakiliyor = false;
  s.oynatici.stop();
  // The engine is pointed back before the copy is freed, or it would hold a dangling store;
  // clearing the cache then drops values read from the copy.
  eng::engine().store = s.gercek;
  s.kum.reset();
  Tercihler::OnbellekTemizle();
}

const bool kSifirlama = sifirlamaKaydet([] {
  auto& s = d();
  gercegeDon();
  s.kaydedici.stop();
  s.bekleyen.reset();
  s.sonKarar.reset();
  s.dogrula = false;
  s.sahneYukle = nullptr;
});

void tercihleriYaz(eng::Replay& r) {
  auto* depo = eng::engine().store;
  if (!depo) return;
  const nlohmann::json hepsi = depo->dump();
  for (const char* k : kTercihler) {
    auto it = hepsi.find(k);
    if (it == hepsi.end()) continue;
    // The prefix keeps the type: an integer para of 120 becomes pref.para = "i:120". A key the
    // store lacks gets no note and so is missing in the playback too.
    r.notes[std::string("pref.") + k] = it->is_number_integer() ? "i:" + std::to_string(it->get<int>())
                                                                : "s:" + it->get<std::string>();
  }
  // Not read from the store, so it travels as a note of its own and SahneKuruldu puts it back.
  r.notes["oyunDuraklat"] = Oyun::oyunDuraklat ? "1" : "0";
  // Games replay exactly on the build that played them; the version says which that was.
  r.notes["surum"] = eng::engine().version();
}

std::string sonucFarki() {
  auto& s = d();
  const eng::Replay& r = s.oynatici.replay();
  const Oynanan& o = s.oynanan;
  if (!o.bitti) return "the game did not end where the recording's did";
  auto fark = [&](const char* ad, const std::string& oldu) {
    const std::string kayitli = r.note(ad);
    return kayitli == oldu ? std::string() : std::string(ad) + " " + oldu + ", recorded " + kayitli;
  };
  for (auto f : {fark("puan", std::to_string(o.puan)), fark("seviye", std::to_string(o.seviye)),
                 fark("cubuk", std::to_string(o.cubuk)), fark("sure", sayi(o.sure))})
    if (!f.empty()) return "the result differs: " + f;
  return "";
}

void kararVerildi(const eng::ReplayPlayer::Verdict& v) {
  auto& s = d();
  s.sonKarar = v;
  if (v.same)
    eng::log("replay verified: the game played out as recorded (" + std::to_string(v.frame < 0 ? s.oynatici.frame() : v.frame) +
             " frames)");
  else
    eng::log("replay differs at frame " + std::to_string(v.frame) + ": " + v.why);
  if (s.dogrula) eng::engine().quit();
}

eng::ReplayPlayer::Live canli() {
  eng::ReplayPlayer::Live l;
  // Right steps 1x, 2x, 4x and Left steps back, both stopping at the ends; Escape leaves even when
  // there are no controls to act on.
  l.keyDown = [](eng::Key k) {
    KayitIzleyici* iz = KayitIzleyici::Aktif.get();
    if (k == eng::Key::Escape) OyunKaydi::Birak();
    else if (!iz) return;
    else if (k == eng::Key::Space) iz->Duraklat_Click();
    else if (k == eng::Key::Right) iz->Hiz_Click(iz->Hiz() >= 2 ? 4 : 2);
    else if (k == eng::Key::Left) iz->Hiz_Click(iz->Hiz() > 2 ? 2 : 1);
  };
  l.pointer = [](int faz, glm::vec2 p) {
    if (KayitIzleyici* iz = KayitIzleyici::Aktif.get(); iz && faz == 2) iz->Dokun(p);
  };
  l.click = [](eng::GameObject& go) {
    if (KayitIzleyici* iz = KayitIzleyici::Aktif.get()) iz->Tikla(go);
  };
  l.appPause = [](bool durdu) {
    if (KayitIzleyici* iz = KayitIzleyici::Aktif.get()) iz->UygulamaDurdu(durdu);
  };
  return l;
}

// One FNV-1a round for each byte, lowest first, taken by shifts so the hash is the same on any
// byte order.
void mix(uint32_t& h, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    h ^= (v >> (8 * i)) & 0xffu;
    h *= 16777619u;
  }
}

}  // namespace

eng::ReplayPlayer& OyunKaydi::Oynatici() { return d().oynatici; }
bool OyunKaydi::Izleniyor() { return d().izleniyor; }

void OyunKaydi::Izle(eng::Replay kayit, std::string donus, bool dogrula) {
  auto& s = d();
  s.bekleyen = std::move(kayit);
  s.donus = std::move(donus);
  s.dogrula = dogrula;
}

bool OyunKaydi::DosyaIzle(const std::string& yol, std::string donus, bool dogrula) {
  auto r = KayitDeposu::Oku(yol);
  if (!r) return false;
  Izle(std::move(*r), std::move(donus), dogrula);
  return true;
}

bool OyunKaydi::EnIyiyiIzle(std::string donus) {
  // A second press while the screen fades out would load the game scene twice.
  if (d().bekleyen) return false;
  auto r = KayitDeposu::EnIyi();
  if (!r) return false;
  Izle(std::move(*r), std::move(donus), false);
  return true;
}

bool OyunKaydi::SahneKuruldu() {
  auto& s = d();
  auto& e = eng::engine();
  // A scene loaded in mid-game ends the old recording or playback first, so tercihleriYaz and
  // gercek below see the player's own store.
  s.kaydedici.stop();
  gercegeDon();
  if (!s.bekleyen) {
    s.kaydedici.start(Ozet, [](eng::Replay&& r) { KayitDeposu::Kaydet(r); });
    tercihleriYaz(s.kaydedici.replay());
    return false;
  }
  eng::Replay r = std::move(*s.bekleyen);
  s.bekleyen.reset();
  s.kum = std::make_unique<eng::KeyValueStore>();
  for (auto& [ad, deger] : r.notes) {
    if (ad.rfind("pref.", 0) != 0 || deger.size() < 2) continue;
    const std::string anahtar = ad.substr(5), metin = deger.substr(2);
    if (deger[0] == 'i') {
      try {
        s.kum->setInt(anahtar, std::stoi(metin));
      } catch (...) {
      }
    } else {
      s.kum->setString(anahtar, metin);
    }
  }
  Oyun::oyunDuraklat = r.note("oyunDuraklat") == "1";
  // Saved before the swap: gercegeDon has no other way back to the player's store. The cache is
  // cleared after it so that reads come from the copy.
  s.gercek = e.store;
  e.store = s.kum.get();
  Tercihler::OnbellekTemizle();
  s.izleniyor = true;
  s.birakiliyor = false;
  s.oynanan = Oynanan();
  s.sonKarar.reset();
  s.oynatici.onVerdict = kararVerildi;
  s.oynatici.onSceneChange = gercegeDon;
  // The coins a video paid in the recorded game come at the same frame; no advert shows.
  s.oynatici.onNote = [](std::string_view not_) {
    // A note without a space is all word. For "odul 50" the word ends at 4 and the amount starts
    // at 5; a bad or absent number throws and pays nothing.
    const std::string kelime(not_.substr(0, not_.find(' ')));
    if (kelime == "odul") {
      try {
        Tercihler::Para(Tercihler::Para() + std::stoi(std::string(not_.substr(5))));
      } catch (...) {
      }
      return;
    }
    auto it = okuyucular().find(kelime);
    if (it != okuyucular().end()) it->second(not_);
  };
  s.oynatici.start(std::move(r), Ozet, sonucFarki, canli());
  return true;
}

void OyunKaydi::OyunBitti(int32_t puan, int32_t seviye, int32_t cubuk, float sure) {
  auto& s = d();
  // A watched game stores nothing: its result waits in oynanan for sonucFarki.
  if (s.izleniyor) {
    s.oynanan = {true, puan, seviye, cubuk, sure};
    return;
  }
  if (!s.kaydedici.recording()) return;
  auto& n = s.kaydedici.replay().notes;
  // KayitDeposu::Puan reads this note when the finished recording is stored, so the notes must be
  // set before the recording ends.
  n["puan"] = std::to_string(puan);
  n["seviye"] = std::to_string(seviye);
  n["cubuk"] = std::to_string(cubuk);
  n["sure"] = sayi(sure);
  s.kaydedici.finishAfterThisFrame();
}

void OyunKaydi::EnIyiSkor(int32_t puan) {
  auto& s = d();
  // Raising the score now would make Kaydet see no new best and skip the steps that tie the score
  // to its replay.
  if (s.izleniyor || s.kaydedici.recording()) return;
  KayitDeposu::EnIyiSkorKaydet(puan);
}

void OyunKaydi::OdulNotEt(int32_t para) { NotEt("odul " + std::to_string(para)); }
void OyunKaydi::NotEt(const std::string& not_) { d().kaydedici.note(not_); }

void OyunKaydi::NotOkuyucu(const std::string& kelime, std::function<void(std::string_view)> okuyucu) {
  okuyucular()[kelime] = std::move(okuyucu);
}

void OyunKaydi::Birak() {
  auto& s = d();
  // birakiliyor stays set until gercegeDon, so a second press on the way out does not load the
  // scene again.
  if (!s.izleniyor || s.birakiliyor) return;
  s.birakiliyor = true;
  s.oynatici.finish();
  // A held replay runs no frames, and a scene change through the overlay needs them.
  s.oynatici.setSpeed(1);
  if (s.donus.empty())
    eng::engine().quit();
  else if (s.sahneYukle)
    s.sahneYukle(s.donus);
  else
    eng::loadScene(s.donus);
}

void OyunKaydi::SahneYukleyici(std::function<void(const std::string&)> yukle) { d().sahneYukle = std::move(yukle); }

uint32_t OyunKaydi::Ozet() {
  // Recorder and player both get this function, so a change in what is mixed in, or in which
  // order, makes it disagree with values taken before.
  uint32_t h = 2166136261u;
  if (Map* map = Map::AktifMap.get()) {
    const Dizi2D& k = map->Kutular;
    for (int r = 0; r < k.Boy(); ++r)
      for (int c = 0; c < k.En(); ++c) {
        const eng::GameObject* g = k.getNesne(c, r);
        // Cells count as empty, NOKTA or anything else; other names make no difference to the
        // hash.
        mix(h, !g ? 0u : g->name == "NOKTA" ? 2u : 1u);
      }
    mix(h, static_cast<uint32_t>(map->OdakX));
    mix(h, map->Kaydiriliyor ? 1u : 0u);
  }
  Nesne* n = Nesne::AktifNesne.get();
  if (n && !n->gameObject().destroyed() && n->secilenNesneTuru) {
    for (char ch : n->secilenNesneTuru->Ad()) mix(h, static_cast<uint8_t>(ch));
    mix(h, static_cast<uint32_t>(n->secilenHal));
    mix(h, static_cast<uint32_t>(n->Yukseklik));
    mix(h, n->HizliIndir ? 1u : 0u);
  }
  if (Oyun* o = Oyun::AktifOyun.get()) {
    mix(h, static_cast<uint32_t>(o->Puan()));
    mix(h, static_cast<uint32_t>(o->YokEdilenCubukSayisi()));
    mix(h, o->OyunBitti ? 1u : 0u);
    mix(h, o->Duraklat() ? 1u : 0u);
  }
  mix(h, static_cast<uint32_t>(Tercihler::Para()));
  return h;
}

void OyunKaydi::DurumYaz(nlohmann::json& st) {
  auto& s = d();
  nlohmann::json j = {{"watching", s.izleniyor}, {"recording", s.kaydedici.recording()}};
  if (s.izleniyor) {
    j["frame"] = s.oynatici.frame();
    j["frames"] = s.oynatici.replay().frames();
    j["speed"] = s.oynatici.speed();
  }
  // A null verdict means none has been reached yet; inside a verdict, firstDifference is null when
  // the game played out the same.
  if (s.sonKarar)
    j["verdict"] = {{"same", s.sonKarar->same},
                    {"firstDifference", s.sonKarar->same ? nlohmann::json() : nlohmann::json(s.sonKarar->frame)},
                    {"why", s.sonKarar->why}};
  else
    j["verdict"] = nullptr;
  st["replay"] = j;
}

}  // namespace velnor
