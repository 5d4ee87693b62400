/*
 * Counts the game in progress and the totals of finished games in one process-wide state, and
 * mirrors the totals in a JSON file. Pieces and cleared rows wait in memory until OyunBitti adds
 * them; coins and power-ups enter the totals at once. OyunBasladi has to open each game, since it
 * empties that game's figures and sets the replay flag the counting calls test. yuklu loads the
 * totals on demand and settles whether the file may be written, which kaydet obeys. Yazi and Coz
 * are the two halves of the format and have to change together.
 */
#include "prefs/Istatistikler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/Sifirlama.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Json.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

// yuklendi and klasor tell yuklu whether s is current. buOyun and izleniyor belong to the running
// game, not to the file, and so outlive a reload.
struct Durum {
  bool yuklendi = false;
  std::string klasor;      // the data folder they were read from ("" : none)
  bool yazilabilir = true;  // false: the file there is kept as it is
  Istatistik s;
  BuOyun buOyun;
  bool izleniyor = false;
};

Durum& d() {
  // A local static is built on the first call, whatever order the globals of different files are
  // initialised in.
  static Durum durum;
  return durum;
}

const bool kSifirlama = sifirlamaKaydet([] { d() = Durum{}; });

std::string zaman(const char* bicim) {
  const std::time_t simdi = std::time(nullptr);
  // Zeroed, so a failed gmtime gives an empty string. The longest format used here makes 20
  // characters and fits.
  char b[32] = {};
  // The frame thread is the only caller.
  if (const std::tm* tm = std::gmtime(&simdi)) std::strftime(b, sizeof b, bicim, tm);
  return b;
}

std::string yol(const std::string& klasor) { return (fs::path(klasor) / Istatistikler::kDosyaAdi).string(); }

// A successful move frees the name, so the next kaydet creates a fresh file there. If the move
// fails, clearing yazilabilir is what protects the old one.
void kenaraKoy(const std::string& dosya, const std::string& neden) {
  // Kept for a look rather than written over by the next game.
  std::string hata;
  if (const auto hedef = eng::moveAside(dosya, "damaged", &hata)) {
    eng::log("stats: " + dosya + " is damaged (" + neden + "); moved aside to " + *hedef + ", counting afresh");
  } else {
    eng::log("stats: " + dosya + " is damaged (" + neden + ") and could not be moved aside (" + hata +
             "); counting afresh in memory, nothing is written over it");
    d().yazilabilir = false;
  }
}

// Loads once per data folder; when the folder changes, the totals are dropped and read again from
// the new place. The returned reference is the same object d() gives.
Durum& yuklu() {
  Durum& st = d();
  const std::string klasor = eng::app::dataDirectory();
  if (st.yuklendi && klasor == st.klasor) return st;
  // A game may be under way before the first load, because ParcaKondu and SatirlarSilindi go
  // through d() alone; its figures must survive the wipe below.
  const BuOyun buOyun = st.buOyun;
  const bool izleniyor = st.izleniyor;
  st = Durum{};
  st.buOyun = buOyun;
  st.izleniyor = izleniyor;
  // Set before the outcome is known, so a file that fails to load is tried and logged once, not on
  // every call.
  st.yuklendi = true;
  st.klasor = klasor;
  if (klasor.empty()) return st;
  const std::string dosya = yol(klasor);
  // The game holds the folder's lock: a temporary file here is a killed writer's.
  eng::removeStaleTemporaries(dosya);
  std::string hata;
  eng::ReadProblem sorun = eng::ReadProblem::None;
  const auto metin = eng::readRegularFile(dosya, Istatistikler::kAzamiBoyut, &hata, &sorun);
  // A missing file falls through both tests silently: the totals stay at zero and the first save
  // creates it.
  if (!metin) {
    if (sorun == eng::ReadProblem::NotAFile || sorun == eng::ReadProblem::TooLarge) {
      kenaraKoy(dosya, hata);
    } else if (sorun != eng::ReadProblem::Missing) {
      // What can't be read may still be whole: it stays.
      st.yazilabilir = false;
      eng::log("stats: cannot read " + dosya + " (" + hata + "); counting in memory, nothing is written over it");
    }
    return st;
  }
  // Coz fills its target while it checks, so a failure halfway would leave partial figures; st.s
  // takes the result only on success.
  Istatistik okunan;
  std::string neden;
  if (Istatistikler::Coz(*metin, okunan, &neden)) {
    st.s = std::move(okunan);
  } else if (neden.rfind("newer version", 0) == 0) {
    // This branch hangs on the wording Coz puts in neden. If that prefix changed, a newer file
    // would be moved aside as damaged.
    st.yazilabilir = false;
    eng::log("stats: " + dosya + " is of a " + neden + "; it is kept as it is and this run counts in memory");
  } else {
    kenaraKoy(dosya, neden);
  }
  return st;
}

void kaydet(const Durum& st) {
  if (st.klasor.empty() || !st.yazilabilir) return;
  std::error_code ec;
  // The error is not tested here; a folder that could not be made shows up as a failed write
  // below.
  fs::create_directories(st.klasor, ec);
  const std::string metin = Istatistikler::Yazi(st.s);
  // The next start would refuse it (a file read with a name or date of any length may grow).
  if (metin.size() > Istatistikler::kAzamiBoyut) {
    eng::log("stats: " + std::to_string(metin.size()) + " bytes is over the file's cap; kept in memory only");
    return;
  }
  std::string hata;
  if (!eng::writeFileAtomically(yol(st.klasor), metin, &hata))
    eng::log("stats: write failed, kept in memory only: " + hata);
}

// A count read from the file: a missing one is 0 (a file of an older build), a negative
// or non-integer one makes the file damaged.
bool sayiOku(const nlohmann::json& j, const char* ad, int64_t& deger, std::string* neden) {
  const auto it = j.find(ad);
  if (it == j.end()) return true;
  // A number such as 9223372036854775808 is held as unsigned and turns negative in the conversion,
  // so it is refused as well.
  if (!it->is_number_integer() || it->get<int64_t>() < 0) {
    *neden = std::string("\"") + ad + "\" is not a count";
    return false;
  }
  deger = it->get<int64_t>();
  return true;
}

bool saniyeOku(const nlohmann::json& j, const char* ad, double& deger, std::string* neden) {
  const auto it = j.find(ad);
  if (it == j.end()) return true;
  // Written as a negated >= so that a NaN would fail too.
  if (!it->is_number() || !(it->get<double>() >= 0.0)) {
    *neden = std::string("\"") + ad + "\" is not a time";
    return false;
  }
  deger = it->get<double>();
  return true;
}

bool int32Oku(const nlohmann::json& j, const char* ad, int32_t& deger, std::string* neden) {
  const auto it = j.find(ad);
  if (it == j.end()) return true;
  // The range is checked in 64 bits before narrowing; negative values are allowed here, unlike in
  // sayiOku.
  if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX) {
    *neden = std::string("\"") + ad + "\" is not a 32-bit integer";
    return false;
  }
  deger = static_cast<int32_t>(it->get<int64_t>());
  return true;
}

}  // namespace

// The first call may read the file, and later counting changes what the reference shows. Suren
// does not touch the file.
const Istatistik& Istatistikler::Oku() { return yuklu().s; }
const BuOyun& Istatistikler::Suren() { return d().buOyun; }

void Istatistikler::OyunBasladi(bool izleniyor) {
  Durum& st = d();
  st.buOyun = BuOyun{};
  st.izleniyor = izleniyor;
}

void Istatistikler::ParcaKondu() {
  // Not saved here: a game that never reaches OyunBitti leaves its pieces out of the totals.
  if (!d().izleniyor) ++d().buOyun.parcalar;
}

void Istatistikler::SatirlarSilindi(int n) {
  if (n <= 0 || d().izleniyor) return;
  // One row goes to slot 0 and four or more to slot 3: n = 6 gives min(6, 4) - 1 = 3. The test
  // above keeps the index from going below 0.
  ++d().buOyun.temizlemeler[static_cast<size_t>(std::min(n, 4) - 1)];
}

void Istatistikler::ParaKazanildi(int64_t para) {
  // Tested before yuklu, so a replay neither loads nor writes the file.
  if (para <= 0 || d().izleniyor) return;
  Durum& st = yuklu();
  st.buOyun.kazanilanPara += para;
  st.s.kazanilanPara += para;
  kaydet(st);
}

void Istatistikler::GucAlindi(const std::string& guc, int64_t bedel) {
  if (d().izleniyor) return;
  Durum& st = yuklu();
  // A negative price counts as 0, but the purchase is still counted below.
  st.buOyun.harcananPara += std::max<int64_t>(bedel, 0);
  st.s.harcananPara += std::max<int64_t>(bedel, 0);
  ++st.s.guclar[guc];
  kaydet(st);
}

// Has to run once per game: buOyun is not emptied here, so a second call would add the same pieces
// and passes again. The game's coins are left out because they were added to the totals when they
// changed hands.
void Istatistikler::OyunBitti(int32_t puan, int32_t seviye, int32_t cubuk, float sure) {
  if (d().izleniyor) return;
  Durum& st = yuklu();
  Istatistik& s = st.s;
  const double saniye = sure > 0.0f ? static_cast<double>(sure) : 0.0;
  // The first game sets the best values outright, so a first score of -20 is kept as the best
  // instead of losing to the initial 0. This must come before oyunSayisi is raised.
  s.enIyiPuan = s.oyunSayisi == 0 ? puan : std::max(s.enIyiPuan, puan);
  s.enIyiSeviye = s.oyunSayisi == 0 ? seviye : std::max(s.enIyiSeviye, seviye);
  s.oyunSayisi += 1;
  s.toplamSure += saniye;
  s.enUzunOyun = std::max(s.enUzunOyun, saniye);
  s.toplamCubuk += std::max(cubuk, 0);
  s.toplamPuan += puan;
  s.parcalar += st.buOyun.parcalar;
  for (size_t i = 0; i < s.temizlemeler.size(); ++i) s.temizlemeler[i] += st.buOyun.temizlemeler[i];
  s.sonOyunlar.push_back({puan, seviye, zaman("%Y-%m-%dT%H:%M:%SZ")});
  // Drops from the front, where the oldest are: with 51 games, one goes.
  if (s.sonOyunlar.size() > static_cast<size_t>(Istatistik::SonOyunSayisi))
    s.sonOyunlar.erase(s.sonOyunlar.begin(),
                       s.sonOyunlar.end() - static_cast<std::ptrdiff_t>(Istatistik::SonOyunSayisi));
  kaydet(st);
}

// A key renamed here must be renamed in Coz too, since an absent key is accepted there and leaves
// the figure at its default.
std::string Istatistikler::Yazi(const Istatistik& s) {
  nlohmann::json son = nlohmann::json::array();
  for (const OyunSatiri& o : s.sonOyunlar) son.push_back({{"puan", o.puan}, {"seviye", o.seviye}, {"tarih", o.tarih}});
  nlohmann::json guclar = nlohmann::json::object();
  for (const auto& [ad, n] : s.guclar) guclar[ad] = n;
  const nlohmann::json j = {{"version", kSurum},
                            {"oyunSayisi", s.oyunSayisi},
                            {"toplamSure", s.toplamSure},
                            {"toplamCubuk", s.toplamCubuk},
                            {"temizlemeler", s.temizlemeler},
                            {"enIyiPuan", s.enIyiPuan},
                            {"enIyiSeviye", s.enIyiSeviye},
                            {"toplamPuan", s.toplamPuan},
                            {"enUzunOyun", s.enUzunOyun},
                            {"parcalar", s.parcalar},
                            {"kazanilanPara", s.kazanilanPara},
                            {"harcananPara", s.harcananPara},
                            {"guclar", guclar},
                            {"sonOyunlar", son}};
  return eng::dumpJson(j, 2) + "\n";
}

// On false, s may hold the figures read before the fault, so callers should discard it.
bool Istatistikler::Coz(const std::string& yazi, Istatistik& s, std::string* neden) {
  std::string bos;
  // With a null neden the reasons go to a local string, so the code below can write through the
  // pointer untested.
  if (!neden) neden = &bos;
  s = Istatistik{};
  const auto j = eng::parseJson(yazi);
  if (!j || !j->is_object()) {
    *neden = yazi.empty() ? "empty file" : !j ? "not valid JSON" : "not a JSON object";
    return false;
  }
  const auto surum = j->find("version");
  if (surum == j->end() || !surum->is_number_integer() || surum->get<int64_t>() < 1) {
    *neden = "no format version";
    return false;
  }
  // Checked before the figures, so a newer format is not judged damaged by this version's rules.
  if (surum->get<int64_t>() > kSurum) {
    *neden = "newer version (" + std::to_string(surum->get<int64_t>()) + ")";
    return false;
  }
  if (!sayiOku(*j, "oyunSayisi", s.oyunSayisi, neden) || !saniyeOku(*j, "toplamSure", s.toplamSure, neden) ||
      !sayiOku(*j, "toplamCubuk", s.toplamCubuk, neden) || !int32Oku(*j, "enIyiPuan", s.enIyiPuan, neden) ||
      !int32Oku(*j, "enIyiSeviye", s.enIyiSeviye, neden) || !saniyeOku(*j, "enUzunOyun", s.enUzunOyun, neden) ||
      !sayiOku(*j, "parcalar", s.parcalar, neden) || !sayiOku(*j, "kazanilanPara", s.kazanilanPara, neden) ||
      !sayiOku(*j, "harcananPara", s.harcananPara, neden))
    return false;
  // The total of scores may be negative (a score may be); it only has to be an integer.
  if (const auto it = j->find("toplamPuan"); it != j->end()) {
    if (!it->is_number_integer()) {
      *neden = "\"toplamPuan\" is not an integer";
      return false;
    }
    s.toplamPuan = it->get<int64_t>();
  }
  if (const auto it = j->find("temizlemeler"); it != j->end()) {
    if (!it->is_array() || it->size() != s.temizlemeler.size()) {
      *neden = "\"temizlemeler\" is not four counts";
      return false;
    }
    for (size_t i = 0; i < s.temizlemeler.size(); ++i) {
      // Wrapping the element in a one-key object lets sayiOku apply its rules to it. Its message
      // would name "n", so it is replaced.
      const nlohmann::json tek = {{"n", (*it)[i]}};
      if (!sayiOku(tek, "n", s.temizlemeler[i], neden)) {
        *neden = "\"temizlemeler\" is not four counts";
        return false;
      }
    }
  }
  if (const auto it = j->find("guclar"); it != j->end()) {
    if (!it->is_object()) {
      *neden = "\"guclar\" is not an object";
      return false;
    }
    for (const auto& [ad, n] : it->items()) {
      int64_t sayi = 0;
      if (!sayiOku(*it, ad.c_str(), sayi, neden)) return false;
      s.guclar[ad] = sayi;
    }
  }
  if (const auto it = j->find("sonOyunlar"); it != j->end()) {
    if (!it->is_array()) {
      *neden = "\"sonOyunlar\" is not a list";
      return false;
    }
    for (const auto& o : *it) {
      OyunSatiri satir;
      // A game without a date is accepted with an empty one, but a date that is not a string, or
      // one bad score, refuses the whole text.
      const auto tarih = o.is_object() ? o.find("tarih") : o.end();
      if (!o.is_object() || !int32Oku(o, "puan", satir.puan, neden) || !int32Oku(o, "seviye", satir.seviye, neden) ||
          (tarih != o.end() && !tarih->is_string())) {
        *neden = "\"sonOyunlar\" holds a game that is not one";
        return false;
      }
      if (tarih != o.end()) satir.tarih = tarih->get<std::string>();
      s.sonOyunlar.push_back(std::move(satir));
    }
    // An overlong list keeps its newest entries: of 60, the first 10 go.
    if (s.sonOyunlar.size() > static_cast<size_t>(Istatistik::SonOyunSayisi))
      s.sonOyunlar.erase(s.sonOyunlar.begin(),
                         s.sonOyunlar.end() - static_cast<std::ptrdiff_t>(Istatistik::SonOyunSayisi));
  }
  return true;
}

}  // namespace velnor
