#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velnor {

// One finished game in the recent-games list.
struct OyunSatiri {
  int32_t puan = 0;
  int32_t seviye = 0;
  std::string tarih;  // UTC, "2027-01-04T14:05:09Z"
};

// What the device has kept of every finished game.
struct Istatistik {
  static constexpr int SonOyunSayisi = 50;

  int64_t oyunSayisi = 0;
  double toplamSure = 0;  // seconds of playing time
  int64_t toplamCubuk = 0;
  // Passes that cleared 1, 2, 3, and 4 or more rows at once.
  std::array<int64_t, 4> temizlemeler{};
  int32_t enIyiPuan = 0;
  int32_t enIyiSeviye = 0;
  int64_t toplamPuan = 0;
  double enUzunOyun = 0;  // seconds
  int64_t parcalar = 0;   // pieces placed
  int64_t kazanilanPara = 0;
  int64_t harcananPara = 0;
  std::map<std::string, int64_t> guclar;  // power-ups bought, by the power-up's name
  std::vector<OyunSatiri> sonOyunlar;     // oldest first, at most SonOyunSayisi

  // Whole points (the quotient toward zero); 0 before the first game.
  int64_t OrtalamaPuan() const { return oyunSayisi > 0 ? toplamPuan / oyunSayisi : 0; }
};

// This game's own figures, counted as it is played.
struct BuOyun {
  int64_t parcalar = 0;
  std::array<int64_t, 4> temizlemeler{};
  int64_t kazanilanPara = 0;
  int64_t harcananPara = 0;
};

// The statistics, kept in a file of their own in the data folder ("stats.json"), never in
// the preferences. Every change rewrites the file atomically. A file that does not read as
// statistics (a FIFO or a device in its place, or one over kAzamiBoyut, too) is moved aside
// ("stats.json.damaged-<time>") and counting starts afresh; one
// that cannot be read at all, or comes from a newer version, is left as it is and the
// figures live in memory for the run. Without a data folder they live in memory too.
//
// Coins and power-ups are counted when they change hands; the rest of a game counts at its
// end. A replay being watched counts nothing.
class Istatistikler {
 public:
  static constexpr int kSurum = 1;
  static constexpr const char* kDosyaAdi = "stats.json";
  // A full file is a few kilobytes (fifty games and a handful of counts): one over this is
  // not ours, and is kept aside unread like a damaged one.
  static constexpr std::size_t kAzamiBoyut = std::size_t{256} << 10;

  static const Istatistik& Oku();
  static const BuOyun& Suren();

  // A game scene opens: this game's figures start from nothing. `izleniyor`: it plays a
  // replay back, and nothing of it counts.
  static void OyunBasladi(bool izleniyor);
  static void ParcaKondu();
  // A clearing pass that counted `n` rows.
  static void SatirlarSilindi(int n);
  static void ParaKazanildi(int64_t para);
  static void GucAlindi(const std::string& guc, int64_t bedel);
  // The game is over: adds it to the statistics (unless watched).
  static void OyunBitti(int32_t puan, int32_t seviye, int32_t cubuk, float sure);

  // The file's text for these figures, and back; false (with why) for a damaged text.
  static std::string Yazi(const Istatistik& s);
  static bool Coz(const std::string& yazi, Istatistik& s, std::string* neden);
};

}  // namespace velnor
