#include "replay/KayitDeposu.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/KeyValueStorage.h"
#include "prefs/Tercihler.h"

namespace velnor {

namespace fs = std::filesystem;

void (*KayitDeposu::AdimBitti)(const char* adim) = nullptr;

namespace {

constexpr const char* kUzanti = ".vrpl";
// The name's number has at most nine digits (see numarasi).
constexpr long kEnBuyukNumara = 999999999;

void adim(const char* ad) {
  if (KayitDeposu::AdimBitti) KayitDeposu::AdimBitti(ad);
}

// The number of a last-games file, or -1 for any other name.
long numarasi(const std::string& ad) {
  if (ad.rfind("game-", 0) != 0 || ad.size() <= 5 + 5 || ad.substr(ad.size() - 5) != kUzanti) return -1;
  const std::string n = ad.substr(5, ad.size() - 10);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 9) return -1;
  return std::stol(n);
}

std::string adi(long n) {
  char ad[32];
  std::snprintf(ad, sizeof ad, "game-%06ld%s", n, kUzanti);
  return (fs::path(KayitDeposu::Klasor()) / ad).string();
}

std::vector<std::pair<long, std::string>> numarali() {
  std::vector<std::pair<long, std::string>> out;
  std::error_code ec;
  for (fs::directory_iterator it(KayitDeposu::Klasor(), ec), end; !ec && it != end; it.increment(ec)) {
    const long n = numarasi(it->path().filename().string());
    if (n >= 0) out.push_back({n, it->path().string()});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The numbers ran out (a file numbered near the top was put there): the games kept are
// numbered again from 1, oldest first. Each rename takes a number below all that are still
// to go, so the order holds after every step, even one a kill ends the renumbering after.
void yenidenNumarala(std::vector<std::pair<long, std::string>>& eskiler) {
  eng::log("replay: the last games are numbered again from 1");
  std::error_code ec;
  for (size_t i = 0; i < eskiler.size(); ++i) {
    const std::string yeni = adi(static_cast<long>(i) + 1);
    if (yeni != eskiler[i].second && !fs::exists(fs::symlink_status(yeni, ec)))
      fs::rename(eskiler[i].second, yeni, ec);
    if (!ec) eskiler[i] = {static_cast<long>(i) + 1, yeni};
  }
}

bool yaz(const std::string& yol, const std::string& veri) {
  std::string hata;
  if (eng::writeFileAtomically(yol, veri, &hata)) return true;
  eng::log("replay: could not store " + yol + ": " + hata);
  return false;
}

std::string bekleyenYolu() { return KayitDeposu::EnIyiYolu() + ".pending"; }

// Whether the store kept the value just written (no store: nothing to keep it beside).
bool tercihKalici() {
  auto* depo = eng::engine().store;
  return !depo || depo->lastChangeStored();
}

// A best game left pending by a run that ended between its writes.
void bekleyeniBitir() {
  const std::string bekleyen = bekleyenYolu();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(bekleyen, ec))) return;
  const auto r = KayitDeposu::Oku(bekleyen);
  if (r && KayitDeposu::Puan(*r) == Tercihler::EnIyiSkor()) {
    fs::rename(bekleyen, KayitDeposu::EnIyiYolu(), ec);
    eng::log(ec ? "replay: the best game's replay could not be put in place: " + ec.message()
                : "replay: the best game's replay was put in place after an interrupted store");
    return;
  }
  fs::remove(bekleyen, ec);
  eng::log("replay: dropped a best game's replay whose score was never stored");
}

// The newest of the last games; older ones beyond the twenty go.
void sonOyunYaz(const std::string& veri) {
  auto eskiler = numarali();
  if (!eskiler.empty() && eskiler.back().first >= kEnBuyukNumara) yenidenNumarala(eskiler);
  const long sonraki = eskiler.empty() ? 1 : eskiler.back().first + 1;
  const std::string yol = adi(sonraki);
  if (!yaz(yol, veri)) return;
  eskiler.push_back({sonraki, yol});
  std::error_code ec;
  // Only files of this naming go: nothing else in the folder is touched.
  for (size_t i = 0; i + KayitDeposu::SonOyunSayisi < eskiler.size(); ++i) fs::remove(eskiler[i].second, ec);
}

// Whether best.vrpl gives way to a game of `puan`. One of a newer version or one that can't
// be read is left alone (it is not ours to judge); a damaged one is kept aside for a look.
bool enIyiYerVerir(int puan) {
  const std::string enIyi = KayitDeposu::EnIyiYolu();
  std::string hata;
  eng::ReadProblem sorun;
  const auto eski = eng::readRegularFile(enIyi, eng::Replay::kMaxFileBytes, &hata, &sorun);
  if (!eski && sorun == eng::ReadProblem::Missing) return true;
  eng::Replay r;
  const bool okundu = eski && eng::decodeReplay(*eski, r, hata);
  if (okundu) return KayitDeposu::Puan(r) < puan;
  if (sorun == eng::ReadProblem::Unreadable || hata.rfind("unknown version", 0) == 0) {
    eng::log("replay: " + enIyi + " skipped (" + hata + "); the best is kept as it is");
    return false;
  }
  std::string neden;
  const auto kenar = eng::moveAside(enIyi, "damaged", &neden);
  eng::log("replay: " + enIyi + " skipped (" + hata + "); " +
           (kenar ? "kept aside as " + *kenar : "and it could not be kept aside (" + neden + ")"));
  return kenar.has_value();
}

}  // namespace

// No data folder, no replays: never a folder of the working directory's.
std::string KayitDeposu::Klasor() {
  const std::string veri = eng::app::dataDirectory();
  return veri.empty() ? std::string() : (fs::path(veri) / "replays").string();
}
std::string KayitDeposu::EnIyiYolu() {
  const std::string klasor = Klasor();
  return klasor.empty() ? std::string() : (fs::path(klasor) / (std::string("best") + kUzanti)).string();
}

std::vector<std::string> KayitDeposu::SonOyunlar() {
  std::vector<std::string> out;
  for (auto& [n, yol] : numarali()) out.push_back(yol);
  return out;
}

int KayitDeposu::Puan(const eng::Replay& kayit) {
  try {
    return std::stoi(kayit.note("puan", "0"));
  } catch (...) {
    return 0;
  }
}

std::optional<eng::Replay> KayitDeposu::Oku(const std::string& yol) {
  std::string hata;
  eng::ReadProblem sorun;
  const auto veri = eng::readRegularFile(yol, eng::Replay::kMaxFileBytes, &hata, &sorun);
  if (!veri) {
    if (sorun == eng::ReadProblem::TooLarge) hata = "too large for a replay";
    if (sorun != eng::ReadProblem::Missing) eng::log("replay: " + yol + " skipped (" + hata + ")");
    return std::nullopt;
  }
  eng::Replay r;
  if (!eng::decodeReplay(*veri, r, hata)) {
    eng::log("replay: " + yol + " skipped (" + hata + ")");
    return std::nullopt;
  }
  return r;
}

std::optional<eng::Replay> KayitDeposu::EnIyi() {
  if (Klasor().empty()) return std::nullopt;
  bekleyeniBitir();
  auto r = Oku(EnIyiYolu());
  if (r && Puan(*r) < Tercihler::EnIyiSkor()) return std::nullopt;
  return r;
}

void KayitDeposu::EnIyiSkorKaydet(int32_t puan) {
  if (Tercihler::EnIyiSkor() < puan) Tercihler::EnIyiSkor(puan);
}

void KayitDeposu::Kaydet(const eng::Replay& kayit) {
  const int puan = Puan(kayit);
  const bool rekor = puan > Tercihler::EnIyiSkor();
  if (Klasor().empty()) {
    eng::log("replay: no data folder; this game is not stored");
    EnIyiSkorKaydet(puan);
    return;
  }
  std::error_code ec;
  fs::create_directories(Klasor(), ec);
  // Temporaries a killed writer left (the game holds the folder's lock: no other writer).
  eng::removeStaleTemporariesUnder(Klasor());
  bekleyeniBitir();
  const std::string veri = eng::encodeReplay(kayit);
  sonOyunYaz(veri);
  adim("son-oyun");

  if (!enIyiYerVerir(puan)) {
    // The stored replay is better (a best kept before a reset of the preferences) or is
    // not ours to replace: the score alone.
    EnIyiSkorKaydet(puan);
    return;
  }
  if (!rekor) {
    yaz(EnIyiYolu(), veri);
    return;
  }
  // A new best: its replay first, under a name of its own; the score's write decides.
  const std::string bekleyen = bekleyenYolu();
  if (!yaz(bekleyen, veri)) {
    eng::log("replay: the best score stays " + std::to_string(Tercihler::EnIyiSkor()) +
             ", with its replay, since this game's replay could not be stored");
    return;
  }
  adim("bekleyen");
  Tercihler::EnIyiSkor(puan);
  if (!tercihKalici()) {
    fs::remove(bekleyen, ec);
    eng::log("replay: the new best score could not be stored; its replay is dropped and the "
             "stored best keeps its own");
    return;
  }
  adim("skor");
  fs::rename(bekleyen, EnIyiYolu(), ec);
  if (ec) eng::log("replay: the best game's replay could not be put in place: " + ec.message());
}

}  // namespace velnor
