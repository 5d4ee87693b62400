#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velnor {

enum class Diller : int32_t { Secilmedi = 0, Ingilizce = 1, Turkce = 2 };
enum class Kontroller : int32_t { Dokunmatik = 0, Buton = 1 };
enum class TersKontrol : int32_t { Secilmedi = 0, Normal = 1, Ters = 2 };

// The player's saved preferences and counters, kept in the engine's key-value store.
class Tercihler {
 public:
  static constexpr int32_t SeviyeIcinGerekliCubuk = 25;

  static Diller Dil();
  static void Dil(Diller v);
  static Kontroller Kontrol();
  static void Kontrol(Kontroller v);
  static TersKontrol TersMi();
  static void TersMi(TersKontrol v);
  static bool SesDurumu();
  static void SesDurumu(bool v);
  static bool MuzikDurumu();
  static void MuzikDurumu(bool v);  // also starts/stops the music, through MuzikKancasi
  // What the music setter calls with the new value: the sound player sets it to start or
  // stop the music (it lies above the preferences, so they reach it only through this).
  static void MuzikKancasi(std::function<void(bool)> kanca);
  static int32_t EnIyiSkor();
  static void EnIyiSkor(int32_t v);
  static int32_t Para();
  static void Para(int32_t v);
  static int32_t CalistirmaSayisi();
  static void CalistirmaSayisi(int32_t v);

  static std::string OyuncuAdi;  // memory only

  // Forgets the cached values, so that the next reads go to the store (which a replay
  // being watched swaps for one of its own).
  static void OnbellekTemizle();
};

}  // namespace velnor
